// The window's tests need a QApplication, with the program's fonts; without a display they draw
// offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "ui/qt/template_dialog.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  UseDialogFaces();  // as the program's start-up does
  return RUN_ALL_TESTS();
}
