// The application object: starts Qt, runs the main window modally, and ends when it closes.
#pragma once

#include <QApplication>
#include <QTranslator>

class WindowProgram {
 public:
  WindowProgram(int& argc, char** argv);

  // Runs the main window to its end. Always false: the application has no message loop of its
  // own after the window, and nothing is saved.
  bool InitInstance();

 private:
  QApplication application_;
  QTranslator qtTexts_;
};
