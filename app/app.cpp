#include "app/app.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>

#include "link/port_link.h"
#include "ui/qt/device_monitor.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_window_host.h"
#include "ui/qt/template_dialog.h"
#include "ui/window_model.h"
#include "util/device_variables.h"

WindowProgram::WindowProgram(int& argc, char** argv) : application_(argc, argv) {
  QApplication::setApplicationName("vantorn-program");
  QApplication::setWindowIcon(QIcon(ResourcePixmap(kIconResource)));
  UseDialogFaces();
  // Qt's own texts (the message boxes' buttons, the open-file dialog) in the system's language.
  if (qtTexts_.load(QLocale::system(), "qtbase", "_",
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&qtTexts_);
  }
}

bool WindowProgram::InitInstance() {
  UdevDeviceMonitor monitor;
  QtWindowHost host(monitor);
  WindowModel dlg(host);
  // The link reads no environment: the devices the technician named are handed to it first.
  dlg.SetDevices(DeviceVariablesFromEnvironment());
  MainWindow window(dlg);
  host.SetOwner(&window);
  window.InitDialog();
  // Once the window is up: print queues a run that ended left away from their port come back,
  // and a box names them.
  QTimer::singleShot(0, &window, [&dlg] { dlg.RecoverStrandedQueues(); });
  window.exec();
  return false;
}
