#include "app/app_win32.h"

#include "link/port_link.h"
#include "ui/win32/dialog_template.h"
#include "ui/win32/main_dialog.h"
#include "ui/win32/win32_window_host.h"
#include "ui/window_model.h"
#include "util/device_variables.h"

bool WindowProgram::InitInstance() {
  InitDialogClasses();
  Win32WindowHost host(instance_);
  WindowModel dlg(host);
  // The link reads no environment: the devices the technician named are handed to it first.
  dlg.SetDevices(DeviceVariablesFromEnvironment());
  // Once the window is up: print queues a run that ended left away from their port come back,
  // and a box names them.
  MainDialog window(dlg, host, [&dlg] { dlg.RecoverStrandedQueues(); });
  window.RunModal();
  return false;
}
