// The "Wireless F/W" job as a function of its request: the chosen module file goes out whole in
// one download frame over USB once the printer has named its module.
#pragma once

#include "engine/job_window.h"
#include "jobs/job_records.h"
#include "jobs/queue_moves.h"

// Shows its messages on window and keeps what it learns in window's facts as well as in the
// outcome. Every way out leaves the port closed and ends the wait cursor.
WirelessOutcome RunWirelessJob(const WirelessRequest& request, PortLink& link, JobWindow& window,
                               const QueueMoves& queues);
