// The test pattern behind "패턴인쇄" as a function of its request: a check of the cable and port
// before a download.
#pragma once

#include "engine/job_window.h"
#include "jobs/job_records.h"

// Sends the pattern and its closing command on the chosen port, without flow control whatever the
// flow list holds; shows the port's failure on window.
PatternOutcome RunPatternJob(const PatternRequest& request, PortLink& link, JobWindow& window);
