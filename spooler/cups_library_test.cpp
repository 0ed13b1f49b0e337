/*
 * Runs LoadCupsLibrary on the machine's real shared libraries, so libcups.so.2 must be installed,
 * and checks one success and both kinds of failure.
 */
#include "spooler/cups_library.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(CupsLibrary, LoadsOnlyALibraryWithEveryFunctionOfTheTable) {
  const struct {
    const char* file;
    std::optional<CupsLibraryError> code;  // nothing: loads
    // must occur in the failure's reason; not looked at when the library loads
    const char* inReason;
  } cases[] = {
      {"libcups.so.2", std::nullopt, ""},
      {"libcups-absent.so.2", CupsLibraryError::kCupsLibraryMissing, "libcups-absent.so.2"},
      // Loads, but is not the client library: a call through its table would jump to nothing.
      {"libc.so.6", CupsLibraryError::kCupsFunctionMissing, "cupsDoRequest"},
  };
  for (const auto& c : cases) {
    const CupsLibraryResult cups = LoadCupsLibrary(c.file);
    if (!c.code) {
      ASSERT_TRUE(cups) << c.file << ": " << cups.failure().reason;
      EXPECT_NE(cups.value().ippPort, nullptr);
      continue;
    }
    // An assertion, not an expectation: the lines below read failure(), which a loaded library
    // does not have.
    ASSERT_FALSE(cups) << c.file;
    EXPECT_EQ(cups.failure().code, *c.code) << c.file;
    EXPECT_NE(cups.failure().reason.find(c.inReason), std::string::npos) << cups.failure().reason;
  }
}

}  // namespace
