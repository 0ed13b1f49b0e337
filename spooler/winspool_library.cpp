/*
 * Builds one table of the linked-in spooler functions, listed in WinspoolLibrary's field order.
 */
#include "spooler/winspool_library.h"

const WinspoolLibraryResult& SystemWinspoolLibrary() {
  static const WinspoolLibraryResult system = WinspoolLibrary{
      &::ClosePrinter, &::EnumPrintersA, &::GetPrinterA, &::OpenPrinterA, &::SetPrinterA};
  return system;
}
