// The "Ext' Font" job as a function of its request: the printer is asked which font family its
// firmware takes before the operator is asked, and the image goes out as one download frame.
#pragma once

#include "engine/job_window.h"
#include "jobs/job_records.h"
#include "jobs/queue_moves.h"

// Shows its messages on window and keeps what it learns in window's facts as well as in the
// outcome. Every way out gives moved print queues back and ends the wait cursor.
FontOutcome RunFontJob(const FontRequest& request, PortLink& link, JobWindow& window,
                       const QueueMoves& queues);
