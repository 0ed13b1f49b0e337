/*
 * Runs a program's body and turns an escaping exception into an exit status, with bad_alloc caught
 * before its base std::exception.
 */
#include "util/run_main.h"

#include <cstdio>
#include <exception>
#include <new>

int RunMain(const char* program, const std::function<int()>& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    (void)std::fprintf(stderr, "%s: stopped: out of memory\n", program);
  } catch (const std::exception& error) {
    (void)std::fprintf(stderr, "%s: stopped by an unexpected error: %s\n", program, error.what());
  } catch (...) {
    (void)std::fprintf(stderr, "%s: stopped by an unexpected error\n", program);
  }
  // Reached only after a handler has printed; a body that returns 2 leaves above with 2.
  return 1;
}
