// A simulated printer started for a test; a start that fails fails the test, with its reason.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "sim/printer_sim.h"

namespace testing_support {

// A printer that answers the identify command with 20 and the model query with token.
inline sim::PrinterProfile TokenPrinter(std::string_view token) {
  sim::PrinterProfile profile;
  profile.firstReply = {0x20};
  profile.modelReply.assign(token.begin(), token.end());
  return profile;
}

inline std::unique_ptr<sim::PrinterSim> StartedPrinter(sim::Options options) {
  auto printer = std::make_unique<sim::PrinterSim>(std::move(options));
  std::string error;
  EXPECT_TRUE(printer->Start(&error)) << error;
  return printer;
}

}  // namespace testing_support
