/*
 * Runs USB discovery on Windows against a made-up device-setup interface. Each test points listed
 * at its interface paths and passes kMadeUp as the setup table, so ListUsbPrinters calls the
 * functions here in place of the system's. They share two globals: listed supplies the members,
 * and setsOpen counts the device sets opened and not yet released. The fakes also check the
 * arguments they get, so a wrong flag or record size fails the test that caused it.
 */
#include "link/usb_printers_win32.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A device-setup interface that lists made-up USB printer interfaces, in the order given.
constexpr const char* kUnfetchable = "";           // a member whose detail cannot be fetched
const std::vector<std::string>* listed = nullptr;  // nullptr: no device set at all
int setsOpen = 0;

HDEVINFO WINAPI ListClassDevs(const GUID* guid, PCSTR enumerator, HWND window, DWORD flags) {
  EXPECT_TRUE(IsEqualGUID(*guid, kUsbPrintInterface));
  EXPECT_EQ(enumerator, nullptr);
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(flags, static_cast<DWORD>(DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
  if (listed == nullptr) return INVALID_HANDLE_VALUE;
  ++setsOpen;
  // The counter's address serves as a handle that cannot be mistaken for INVALID_HANDLE_VALUE, and
  // DestroyList expects the same one back.
  return reinterpret_cast<HDEVINFO>(&setsOpen);
}

BOOL WINAPI EnumInterfaces(HDEVINFO, PSP_DEVINFO_DATA, const GUID* guid, DWORD index,
                           PSP_DEVICE_INTERFACE_DATA member) {
  EXPECT_TRUE(IsEqualGUID(*guid, kUsbPrintInterface));
  EXPECT_EQ(member->cbSize, sizeof *member);
  // Running past the end is how the loop in ListUsbPrinters learns to stop; an empty list ends it
  // at index 0.
  if (index >= listed->size()) {
    SetLastError(ERROR_NO_MORE_ITEMS);
    return FALSE;
  }
  // Carries the index over to InterfaceDetail, which has no other way to tell which member is
  // meant.
  member->Reserved = index;
  return TRUE;
}

BOOL WINAPI InterfaceDetail(HDEVINFO, PSP_DEVICE_INTERFACE_DATA member,
                            PSP_DEVICE_INTERFACE_DETAIL_DATA_A detail, DWORD size, PDWORD required,
                            PSP_DEVINFO_DATA) {
  const std::string& path = (*listed)[member->Reserved];
  // Any error but ERROR_INSUFFICIENT_BUFFER makes InterfacePath give up at the sizing call, so
  // this member is passed over.
  if (path == kUnfetchable) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  const auto needed =
      static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath) + path.size() + 1);
  // The sizing call. It must be handled before detail is touched, and required is written here
  // alone because the fetching call passes nullptr for it.
  if (detail == nullptr) {
    *required = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // The fetch succeeds only when cbSize holds the fixed record size and the block has room for the
  // path and its NUL.
  if (detail->cbSize != sizeof *detail || size < needed) {
    SetLastError(ERROR_INVALID_USER_BUFFER);
    return FALSE;
  }
  std::memcpy(detail->DevicePath, path.c_str(), path.size() + 1);
  return TRUE;
}

BOOL WINAPI DestroyList(HDEVINFO set) {
  EXPECT_EQ(set, reinterpret_cast<HDEVINFO>(&setsOpen));
  --setsOpen;
  return TRUE;
}

constexpr UsbSetupCalls kMadeUp{ListClassDevs, EnumInterfaces, InterfaceDetail, DestroyList};

// The '#' after vendorAndProduct ends the last number in it: "vid_f00d&pid_0001" yields "f00d" up
// to the '&' and "0001" up to the '#'.
std::string Printer(const std::string& vendorAndProduct) {
  return "\\\\?\\usb#" + vendorAndProduct +
         "#5&1a2b3c4d&0&1#{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
}

TEST(FindUsbPrinterPathOnWindows, TheLastInterfaceNamingVendorAndProductWins) {
  const std::string first = Printer("vid_f00d&pid_0001");
  const std::string second = Printer("vid_f00e&pid_0002");
  // The padding alone fills kUsbPathMax, so this path cannot fit, though it names a vendor and a
  // product and would win as the last one listed.
  const std::string tooLong = Printer("vid_f00f&pid_0003") + std::string(kUsbPathMax, 'x');
  const struct {
    const char* what;
    std::vector<std::string> interfaces;
    std::string chosen;  // "" for none
  } cases[] = {
      {"no interfaces", {}, ""},
      {"two printers", {first, second}, second},
      {"a later one without a product", {first, Printer("vid_f00e&rev_0100")}, first},
      {"only one without a product", {Printer("vid_f00d&rev_0100")}, ""},
      {"markers in capitals", {first, Printer("VID_F00E&PID_0002")}, first},
      {"a path too long for the buffer", {first, tooLong}, first},
      {"a member whose detail fails", {first, kUnfetchable}, first},
      {"a member whose detail fails, then a printer", {kUnfetchable, second}, second},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    listed = &c.interfaces;
    char path[kUsbPathMax + 2] = {};
    EXPECT_EQ(FindUsbPrinterPath(path, {&kMadeUp}), c.chosen.empty() ? 0 : 1);
    EXPECT_EQ(path, c.chosen);
    // Checked in each case, so a set left open is reported under the case that left it, including
    // those where a member's detail fails.
    EXPECT_EQ(setsOpen, 0) << "the device set is released";
  }
  // The pointer leads into cases, which ends with this test.
  listed = nullptr;
}

TEST(FindUsbPrinterPathOnWindows, NoDeviceSetLeavesTheBufferAsItWas) {
  listed = nullptr;
  // The earlier text shows that not even a NUL is written when nothing is found.
  char path[kUsbPathMax + 2] = "kept";
  EXPECT_EQ(FindUsbPrinterPath(path, {&kMadeUp}), 0);
  EXPECT_STREQ(path, "kept");
}

TEST(ListUsbPrintersOnWindows, TheVendorAndProductAreWhatFollowsTheMarkers) {
  // The first product number ends at '&' rather than '#'. The second path has no "pid_", so its
  // product is "", yet ListUsbPrinters still lists it: turning it down is left to FindUsbPrinter.
  const std::vector<std::string> interfaces{Printer("vid_f00d&pid_0a1b&mi_00"),
                                            Printer("vid_f00e")};
  listed = &interfaces;
  const std::vector<UsbPrinter> printers = ListUsbPrinters({&kMadeUp});
  listed = nullptr;
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0].devicePath, interfaces[0]);
  EXPECT_EQ(printers[0].vendorId, "f00d");
  EXPECT_EQ(printers[0].productId, "0a1b");
  EXPECT_EQ(printers[1].vendorId, "f00e");
  EXPECT_EQ(printers[1].productId, "");
}

}  // namespace
