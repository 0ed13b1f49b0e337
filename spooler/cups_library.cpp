/*
 * Loads the CUPS client library at run time and fills a table of function pointers from it. The
 * result is all or nothing: every slot looked up here is set, or a Failure tells a missing library
 * from a missing function.
 */
#include "spooler/cups_library.h"

#include <dlfcn.h>

#include <string>

namespace {

std::string LoaderError() {
  // dlerror clears its message as it returns it, so one call serves both the test and the text.
  const char* error = dlerror();
  return error != nullptr ? error : "no reason given";
}

template <typename Function>
bool Find(void* library, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(dlsym(library, name));
  return slot != nullptr;
}

}  // namespace

CupsLibraryResult LoadCupsLibrary(const char* file) {
  void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    return Failure{CupsLibraryError::kCupsLibraryMissing,
                   "the CUPS client library cannot be loaded: " + LoaderError()};
  }
  CupsLibrary cups;
  // The name is written once, so that the symbol looked up is the one the slot's type declares.
#define VANTORN_FIND(function) Find(library, #function, cups.function)
  // The chain stops at the first missing symbol, so the loader's message is still about that one.
  const bool found =
      VANTORN_FIND(cupsDoRequest) && VANTORN_FIND(cupsEncryption) && VANTORN_FIND(cupsFreeDests) &&
      VANTORN_FIND(cupsGetDests2) && VANTORN_FIND(cupsGetOption) && VANTORN_FIND(cupsLastError) &&
      VANTORN_FIND(cupsLastErrorString) && VANTORN_FIND(cupsServer) && VANTORN_FIND(cupsUser) &&
      VANTORN_FIND(httpAssembleURIf) && VANTORN_FIND(httpClose) && VANTORN_FIND(httpConnect2) &&
      VANTORN_FIND(ippAddString) && VANTORN_FIND(ippDelete) && VANTORN_FIND(ippNewRequest) &&
      VANTORN_FIND(ippPort);
#undef VANTORN_FIND
  if (!found) {
    // Taken before dlclose, which may replace the message.
    std::string reason = "the CUPS client library cannot be used: " + LoaderError();
    dlclose(library);
    return Failure{CupsLibraryError::kCupsFunctionMissing, std::move(reason)};
  }
  // The library stays open, since the pointers in cups are valid only while it is loaded.
  return cups;
}

const CupsLibraryResult& SystemCupsLibrary() {
  // Loaded once, on first use; a failure is kept too, until the process ends.
  static const CupsLibraryResult system = LoadCupsLibrary("libcups.so.2");
  return system;
}
