// The few functions of the Windows print spooler that the print queue moves call, as a table so
// that a test can pass a spooler of its own.
#pragma once

#include "util/win32.h"

#include <winspool.h>

#include "util/result.h"

// One pointer per function, each of the type the headers declare, so that a call through the
// table is checked as a direct call would be. A function that fails says why through
// SetLastError, as the spooler's own do.
struct WinspoolLibrary {
  decltype(&::ClosePrinter) ClosePrinter = nullptr;
  decltype(&::EnumPrintersA) EnumPrintersA = nullptr;
  decltype(&::GetPrinterA) GetPrinterA = nullptr;
  decltype(&::OpenPrinterA) OpenPrinterA = nullptr;
  decltype(&::SetPrinterA) SetPrinterA = nullptr;
};

// Why a table cannot be used. The system's is linked in and never fails; a test passes a failed
// one to stand for a spooler that cannot be asked at all.
enum class WinspoolLibraryError {
  kWinspoolUnusable,
};

using WinspoolLibraryResult = Result<WinspoolLibrary, WinspoolLibraryError>;

// The spooler's own functions (winspool.drv).
const WinspoolLibraryResult& SystemWinspoolLibrary();
