#include "util/device_name.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(NamesWindowsDevice, ReservedNamesAnywhereAndTheDeviceNamespace) {
  const struct {
    std::string_view path;
    bool device;
  } cases[] = {
      {"NUL", true},
      {"Com1", true},
      {"lpt9", true},
      {"COM0", true},
      {"prn.txt", true},           // an extension does not make it a file
      {"NUL  .bin", true},         // nor spaces before it
      {"COM1:", true},             // nor a stream
      {"C:\\fw\\LPT1.bin", true},  // in any folder
      {"C:/fw/con", true},
      {"C:NUL", true},  // in a drive's current folder
      {"conin$", true},
      {"COM\u00b9", true},  // the superscript digits Windows reserves too
      {"LPT\u00b3.txt", true},
      {"\\\\.\\COM10", true},  // the device namespace: a port, a pipe, a disk, a volume
      {"\\\\.\\pipe\\vantorn", true},
      {"\\\\?\\C:", true},
      {"//./PhysicalDrive0", true},
      {"\\\\.\\C:\\fw\\nul.bin", true},  // a reserved name even there
      {"COM10", false},                  // only the namespace opens ports past 9
      {"COM1x", false},
      {"NULL", false},
      {"CONSOLE.bin", false},
      {"NUL\\fw.bin", false},  // the last part alone counts
      {"C:\\con\\fw.bin", false},
      {"fw_nul.bin", false},
      {"C:\\펌웨어\\fw.bin", false},
      {"\\\\.\\C:\\fw\\fw.bin", false},  // a drive's file in the device namespace
      {"\\\\?\\C:\\fw\\fw.bin", false},
      {"\\\\?\\UNC\\server\\share\\fw.bin", false},
      {"\\\\server\\share\\fw.bin", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NamesWindowsDevice(c.path), c.device) << c.path;
}

}  // namespace
