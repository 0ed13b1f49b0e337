#include "util/device_variables.h"

#include <gtest/gtest.h>

#include "testing/scoped_env.h"

namespace {

using testing_support::ScopedEnv;

// What a face hands the link: the ports' and the USB trees' variables that are set, and nothing
// else of the environment.
TEST(DeviceVariablesFromEnvironment, TakesTheSetDeviceVariablesAlone) {
  const ScopedEnv com3("VANTORN_COM3", "/dev/ttyUSB0");
  const ScopedEnv com12("VANTORN_COM12", "/dev/ttyACM1");
  const ScopedEnv lpt1("VANTORN_LPT1", "/dev/usb/lp1");
  const ScopedEnv sysfs("VANTORN_SYSFS_ROOT", "/tmp/sys");
  const ScopedEnv dev("VANTORN_DEV_ROOT", "");
  const ScopedEnv state("VANTORN_STATE_DIR", "/tmp/state");
  const ScopedEnv other("COM3", "/dev/null");
  const DeviceVariables variables = DeviceVariablesFromEnvironment();
  EXPECT_EQ(variables.Get("VANTORN_COM3"), "/dev/ttyUSB0");
  EXPECT_EQ(variables.Get("VANTORN_COM12"), "/dev/ttyACM1");
  EXPECT_EQ(variables.Get("VANTORN_LPT1"), "/dev/usb/lp1");
  EXPECT_EQ(variables.Get("VANTORN_SYSFS_ROOT"), "/tmp/sys");
  EXPECT_FALSE(variables.values.contains("VANTORN_DEV_ROOT"));
  EXPECT_FALSE(variables.values.contains("VANTORN_STATE_DIR"));
  EXPECT_FALSE(variables.values.contains("COM3"));
}

}  // namespace
