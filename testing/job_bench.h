// What a job runs on in a test, as a face gives it: a recording window, the port link, the print
// queue mover, the operator's port choice and FILE OPEN's choice of file. A job is called directly
// with them, so a job test needs no window.
#pragma once

#include <string>
#include <utility>

#include "engine/firmware_file.h"
#include "engine/job_window.h"
#include "engine/moved_queues.h"
#include "jobs/job_records.h"
#include "jobs/queue_moves.h"
#include "link/port_link.h"
#include "testing/recording_host.h"
#include "util/device_variables.h"

namespace testing_support {

class JobBench {
 public:
  JobBench() = default;
  ~JobBench() { link.Close(); }
  JobBench(const JobBench&) = delete;
  JobBench& operator=(const JobBench&) = delete;

  // FILE OPEN's reading of the file at path as printer firmware, or as the firmware of the
  // wireless module moduleModel: false when it could not be read (its message has been shown).
  bool ChooseFile(const std::string& path, int moduleModel = 0) {
    return ::ChooseFile(file, path, moduleModel, host, korean);
  }

  // A job's window: the recording host, with the facts of the port and the chosen file.
  JobWindow Window() { return {host, korean, FactsOf(port, ChosenFileOf(file))}; }
  QueueMoves Queues() { return QueueMoves(queues); }
  // The link, with the devices the environment names now, as a face hands them over at its start.
  PortLink& Link() {
    link.SetDevices(DeviceVariablesFromEnvironment());
    return link;
  }

  RecordingHost host;
  PortLink link;
  MovedQueues queues{host, link};
  // As the window's lists are filled, with no flow control and no port selected yet.
  PortChoice port{"", "115200", 0};
  FileSelection file;
  bool korean = false;
};

}  // namespace testing_support
