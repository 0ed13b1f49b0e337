// The few functions of the CUPS client library that the print queue moves call, found when a
// queue is first looked for. A command that never moves a queue (a TCP or USB job, identify,
// inspect, --version) never maps the library, nor the TLS, Kerberos and service discovery
// libraries it pulls in. Its headers still give the types and constants; nothing links it.
#pragma once

#include <cups/cups.h>

#include "util/result.h"

// One pointer per function, each of the type the headers declare, so that a call through the
// table is checked as a direct call would be.
struct CupsLibrary {
  decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
  decltype(&::cupsEncryption) cupsEncryption = nullptr;
  decltype(&::cupsFreeDests) cupsFreeDests = nullptr;
  decltype(&::cupsGetDests2) cupsGetDests2 = nullptr;
  decltype(&::cupsGetOption) cupsGetOption = nullptr;
  decltype(&::cupsLastError) cupsLastError = nullptr;
  decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
  decltype(&::cupsServer) cupsServer = nullptr;
  decltype(&::cupsUser) cupsUser = nullptr;
  decltype(&::httpAssembleURIf) httpAssembleURIf = nullptr;
  decltype(&::httpClose) httpClose = nullptr;
  decltype(&::httpConnect2) httpConnect2 = nullptr;
  decltype(&::ippAddString) ippAddString = nullptr;
  decltype(&::ippDelete) ippDelete = nullptr;
  decltype(&::ippNewRequest) ippNewRequest = nullptr;
  decltype(&::ippPort) ippPort = nullptr;
};

// Why the library cannot be used.
enum class CupsLibraryError {
  kCupsLibraryMissing,   // the library cannot be loaded
  kCupsFunctionMissing,  // it loaded, but lacks a function of the table
};

// The library, or why it cannot be used.
using CupsLibraryResult = Result<CupsLibrary, CupsLibraryError>;

// Loads file (a file name the dynamic loader searches for, or a path) and finds every function of
// the table in it. The reason of a failure carries the loader's words. A library that loaded
// stays loaded for the rest of the process.
CupsLibraryResult LoadCupsLibrary(const char* file);

// The system's client library, libcups.so.2: loaded on the first call, the same answer after it.
const CupsLibraryResult& SystemCupsLibrary();
