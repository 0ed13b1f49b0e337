// What a run of several printers starts its children with, as this system names it.
#pragma once

#include <string>

// The program file of this process, whatever path it was started by, so that a child is the
// same build as its parent.
std::string OwnProgramPath();

// The device that reads as empty: a child's standard input, since only the parent asks.
extern const char kNullDevice[];
