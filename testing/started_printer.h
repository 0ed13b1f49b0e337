// A simulated printer started for a test; a start that fails fails the test, with its reason.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/printer_sim.h"

namespace testing_support {

inline std::unique_ptr<sim::PrinterSim> StartedPrinter(sim::Options options) {
  auto printer = std::make_unique<sim::PrinterSim>(std::move(options));
  std::string error;
  EXPECT_TRUE(printer->Start(&error)) << error;
  return printer;
}

}  // namespace testing_support
