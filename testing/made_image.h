// A firmware image of our own making, written by the image tool as a technician trying the tool
// would make one.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "testing/child_process.h"
#include "testing/programs.h"

namespace testing_support {

// Writes the image carrying the model tag tag to path; false (with the tool's words as a test
// failure) when the tool could not.
inline bool MadeImage(const std::string& path, const std::string& tag = "_W66J") {
  ChildProcess make({kMakeImageBin, tag, path});
  const int status = make.Finish(std::chrono::seconds(15));
  EXPECT_EQ(status, 0) << make.err();
  return status == 0;
}

}  // namespace testing_support
