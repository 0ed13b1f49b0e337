// The print spooler's client functions that the print queue moves call, as a table of pointers so
// that a test can pass a spooler of its own: the CUPS client library on Linux, the Windows
// spooler's functions on Windows. Only this header names which one.
#pragma once

#ifdef _WIN32
#include "spooler/winspool_library.h"

using SpoolerLibrary = WinspoolLibrary;
using SpoolerLibraryError = WinspoolLibraryError;
using SpoolerLibraryResult = WinspoolLibraryResult;
inline const SpoolerLibraryResult& SystemSpoolerLibrary() {
  return SystemWinspoolLibrary();
}
#else
#include "spooler/cups_library.h"

using SpoolerLibrary = CupsLibrary;
using SpoolerLibraryError = CupsLibraryError;
using SpoolerLibraryResult = CupsLibraryResult;
inline const SpoolerLibraryResult& SystemSpoolerLibrary() {
  return SystemCupsLibrary();
}
#endif
