/*
 * Checks which USB printer is chosen on Linux, using fake sysfs and dev trees in a temporary
 * directory. AddFakeUsbPrinter adds a node and returns the roots, which then go to
 * FindUsbPrinterPath and ListUsbPrinters, so the file reading and sorting run with no printer
 * attached. The last test covers the default roots instead.
 */
#include "link/usb_printers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "testing/fake_usb.h"
#include "testing/temp_dir.h"

namespace {

using testing_support::AddFakeUsbPrinter;
using testing_support::FakeUsbPrinter;
using testing_support::TempDir;

std::string Found(const UsbRoots& roots, int32_t* result) {
  // Zero-filled, so a buffer that FindUsbPrinterPath leaves alone reads as "".
  char path[kUsbPathMax + 2] = {};
  *result = FindUsbPrinterPath(path, roots);
  return path;
}

TEST(FindUsbPrinterPath, NoPrinterLeavesTheBufferEmpty) {
  TempDir root;
  int32_t result = -1;
  EXPECT_EQ(Found({root / "sys", root / "dev"}, &result), "");
  EXPECT_EQ(result, 0);
}

TEST(FindUsbPrinterPath, TheLastQualifyingPrinterInKernelOrderWins) {
  TempDir root;
  // lp10 sorts after lp2 by number, not by name; lp11 names no product and is skipped.
  AddFakeUsbPrinter(root.path(), {"lp2", "f00d", "0001", "", ""});
  AddFakeUsbPrinter(root.path(), {"lp10", "f00e", "0002", "MFG:Test;", ""});
  const UsbRoots roots = AddFakeUsbPrinter(root.path(), {"lp11", "f00e", "", "", ""});
  int32_t result = 0;
  EXPECT_EQ(Found(roots, &result), roots.dev + "/usb/lp10");
  EXPECT_EQ(result, 1);

  const std::vector<UsbPrinter> listed = ListUsbPrinters(roots);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].node, "lp2");
  EXPECT_EQ(listed[1].ieee1284Id, "MFG:Test;");
  EXPECT_EQ(listed[2].vendorId, "f00e");
  EXPECT_FALSE(listed[2].Qualifies());
}

TEST(FindUsbPrinterPath, APrinterWithoutVendorOrProductIsNeverChosen) {
  for (const FakeUsbPrinter& only :
       {FakeUsbPrinter{"lp0", "f00d", "", "", ""}, FakeUsbPrinter{"lp0", "", "0003", "", ""}}) {
    // A fresh tree for each case, as both name their node lp0.
    TempDir root;
    int32_t result = -1;
    EXPECT_EQ(Found(AddFakeUsbPrinter(root.path(), only), &result), "");
    EXPECT_EQ(result, 0);
  }
}

TEST(FindUsbPrinterPath, APathTooLongForTheBufferIsSkipped) {
  TempDir root;
  // This directory name alone has 259 characters, so adding "/usb/lp0" takes the device path past
  // kUsbPathMax. The printer still has its vendor and product, which leaves length as the reason
  // to skip it.
  const std::string deep = root / std::string(kUsbPathMax, 'd');
  AddFakeUsbPrinter(root.path(), {"lp0", "f00d", "0004", "", ""});
  char path[kUsbPathMax + 2] = {};
  std::strcpy(path, "kept");
  EXPECT_EQ(FindUsbPrinterPath(path, {root / "sys", deep}), 0);
  EXPECT_STREQ(path, "kept");
}

TEST(UsbRootsOf, DefaultsToTheRealTrees) {
  const UsbRoots roots = UsbRootsOf({});
  EXPECT_EQ(roots.sysfs, "/sys");
  EXPECT_EQ(roots.dev, "/dev");
}

}  // namespace
