// The "Printer F/W" job as a function of its request: the chosen firmware file is judged before
// the printer is touched, the operator is asked before any traffic (or, for the command, once the
// printer has said it takes the file), and the printer's identification decides how the image
// goes out.
#pragma once

#include "engine/job_window.h"
#include "jobs/job_records.h"
#include "jobs/queue_moves.h"

// Shows its messages on window and keeps what it learns in window's facts as well as in the
// outcome. Every way out gives moved print queues back and ends the wait cursor.
FirmwareOutcome RunFirmwareJob(const FirmwareRequest& request, PortLink& link, JobWindow& window,
                               const QueueMoves& queues);
