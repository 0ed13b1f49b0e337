// A stop the operator asks for (the console's Ctrl-C) ends a job only before its payload goes out:
// stopped then, the printer is as it was; once a payload is under way it is finished, since a
// cut-off image leaves the printer or its module unusable.
#pragma once

#include "engine/window_host.h"
#include "link/port_link.h"

// True when the operator has asked the job to stop: the port is closed and a technician's log
// says why. The job then ends on its ordinary way out.
inline bool StoppedBeforeSending(PortLink& link, WindowHost& host) {
  if (!host.StopRequested()) return false;
  link.Close();
  host.Diagnostic("stopped on request before anything was sent to the printer");
  return true;
}
