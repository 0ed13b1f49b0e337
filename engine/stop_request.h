// A stop the operator asks for (the console's Ctrl-C) ends a job only before its payload goes out:
// stopped then, the printer is as it was; once a payload is under way it is finished, since a
// cut-off image leaves the printer or its module unusable.
#pragma once

#include "engine/window_host.h"
#include "link/port_link.h"

// True when the operator has asked the job to stop: the port is closed and a technician's log
// says why. The job then ends on its ordinary way out. Also asked when an exchange with the
// printer failed: a stop cuts the read under way short, and that is no fault of the printer's.
inline bool StoppedBeforeSending(PortLink& link, WindowHost& host) {
  if (!host.StopRequested()) return false;
  link.Close();
  host.Diagnostic("interrupted: stopped before anything was sent to the printer");
  return true;
}
