// The words a technician reads for a Windows error code.
#pragma once

#include <string>

// The system's words for error, with its number: "Access denied (error 5)".
std::string WindowsErrorText(unsigned long error);
