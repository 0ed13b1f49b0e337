// Which print queues print to a port of the window, in the CUPS form: a queue prints to "COM3:"
// when its device URI is the serial device COM3 maps to, and to "FILE:" when it is file:/dev/null.
#pragma once

#include <string>
#include <string_view>

// The device URI a queue on winPort has, without options: "COM3:" gives "serial:/dev/ttyS2",
// "LPT1:" "parallel:/dev/lp0", "FILE:" "file:/dev/null"; "" for any other text.
std::string PortDeviceUri(std::string_view winPort);

// Whether a queue whose device is deviceUri prints to winPort: its URI is the port's device URI,
// byte for byte, or that followed by '?' and options.
bool QueuePrintsToPort(std::string_view deviceUri, std::string_view winPort);
