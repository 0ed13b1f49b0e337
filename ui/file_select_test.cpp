#include "engine/firmware_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/model_tag_scan.h"
#include "printer/model_rules.h"
#include "testing/recording_host.h"
#include "testing/temp_dir.h"
#include "ui/window_model.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class FileOpen : public ::testing::Test {
 protected:
  // A file of size zero bytes holding text at offset.
  std::string File(const std::string& name, size_t size, std::string_view text = {},
                   size_t offset = 10) {
    std::string bytes(size, '\0');
    bytes.replace(offset, text.size(), text);
    std::string path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  void Choose(const std::optional<std::string>& path, int entry = 0) {
    if (path) {
      host_.fileDialogAnswers.emplace_back(FileChoice(*path, entry));
    } else {
      host_.fileDialogAnswers.emplace_back(std::nullopt);
    }
    dlg_.OpenFile();
  }

  bool Enabled(int id) { return dlg_.Item(id).enabled; }

  testing_support::TempDir dir_;
  RecordingHost host_;
  WindowModel dlg_{host_};
};

TEST_F(FileOpen, TaggedImageShowsItsPathAndEnablesFirmware) {
  ASSERT_FALSE(Enabled(kIdPrinterFw));
  const std::string path = File("P.fmw", kTaggedImageSize, "_BX77052xRM");
  Choose(path);
  EXPECT_EQ(dlg_.ItemText(kIdFilePath), path);
  EXPECT_TRUE(Enabled(kIdPrinterFw));
  EXPECT_THAT(host_.fileDialogFilters, ElementsAre(kFirmwareFileFilter));
  EXPECT_THAT(host_.calls, ElementsAre("BeginWaitCursor", "OpenFileDialog", "EndWaitCursor"));
}

TEST_F(FileOpen, MarkedFileDisablesFontsForGood) {
  Choose(File("BX550.fmw", 100'000, "Qox", 50'000));
  EXPECT_FALSE(Enabled(kIdExtFont));
  EXPECT_TRUE(Enabled(kIdPrinterFw));

  Choose(File("T.fmw", kTaggedImageSize));
  EXPECT_FALSE(Enabled(kIdExtFont)) << "FILE OPEN never enables it";
}

TEST_F(FileOpen, UnmarkedFileOfAnotherSizeIsRejectedSilently) {
  Choose(File("ok.fmw", kTaggedImageSize, "_UPO"));
  Choose(File("short.fmw", kTaggedImageSize - 1, "_M31"));
  EXPECT_EQ(dlg_.ItemText(kIdFilePath), "");
  EXPECT_TRUE(Enabled(kIdPrinterFw));
  EXPECT_THAT(host_.messages, IsEmpty());
}

// Cancelling, and files that cannot be taken, leave everything as it was; only the latter say so.
TEST_F(FileOpen, CancelAndUnreadableFilesChangeNothing) {
  const std::string chosen = File("ok.fmw", kTaggedImageSize, "_BX77052xRM");
  Choose(chosen);
  dlg_.Item(kIdPrinterFw).enabled = false;

  const std::string huge = dir_ / "huge.bin";
  { std::ofstream(huge, std::ios::binary) << "Qox"; }
  std::filesystem::resize_file(huge, 4ull << 30);  // sparse: nothing is written to disk
  // Opening a FIFO for reading would wait for a writer that never comes.
  const std::string fifo = dir_ / "fifo.bin";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string unreadable = File("locked.fmw", 100, "Qox");
  std::filesystem::permissions(unreadable, std::filesystem::perms::none);
  const bool rootReadsAnything = access(unreadable.c_str(), R_OK) == 0;

  std::vector<std::optional<std::string>> choices = {std::nullopt, dir_.path(),
                                                     std::string(dir_ / "missing.fmw"), huge, fifo};
  if (!rootReadsAnything) choices.push_back(unreadable);
  for (const std::optional<std::string>& choice : choices) {
    SCOPED_TRACE(choice.value_or("cancel"));
    host_.messages.clear();
    Choose(choice);
    EXPECT_EQ(dlg_.ItemText(kIdFilePath), chosen);
    EXPECT_FALSE(Enabled(kIdPrinterFw));
    if (!choice) {
      EXPECT_THAT(host_.messages, IsEmpty());
    } else {
      ASSERT_EQ(host_.messages.size(), 1u);
      EXPECT_EQ(host_.messages[0].text, "File Open Failed.");
      EXPECT_TRUE(host_.messages[0].details.starts_with(*choice + ": "))
          << host_.messages[0].details;
    }
  }
}

// Under a module's entry the operator says what the file is: no tag is looked for, the job that
// sends it becomes usable instead of the printer firmware's, and the window can say which module.
TEST_F(FileOpen, ModuleEntriesTakeTheFileAsTheModulesFirmware) {
  Choose(File("tagged.bin", kTaggedImageSize, "_BX77052xRM"));
  ASSERT_TRUE(Enabled(kIdPrinterFw));
  EXPECT_EQ(dlg_.ChosenModuleText(), "");

  const std::string bluetooth = File("bt.bin", 5000, "_W66J");
  Choose(bluetooth, kBluetoothModuleFilterEntry);
  EXPECT_EQ(dlg_.ItemText(kIdFilePath), bluetooth);
  EXPECT_FALSE(Enabled(kIdPrinterFw));
  EXPECT_TRUE(Enabled(kIdWirelessFw));
  EXPECT_EQ(dlg_.ChosenModuleText(), "Bluetooth module firmware");

  Choose(File("wifi", 10, "x", 0), kWifiModuleFilterEntry);
  EXPECT_EQ(dlg_.ChosenModuleText(), "WiFi module firmware");

  // Longer than a frame can announce: refused like an oversized firmware file, nothing changes.
  const std::string huge = dir_ / "huge.bin";
  { std::ofstream(huge, std::ios::binary) << "x"; }
  std::filesystem::resize_file(huge, kLargestModuleFile + 1);
  Choose(huge, kBluetoothModuleFilterEntry);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].text, "File Open Failed.");
  EXPECT_EQ(host_.messages[0].details, huge + ": it is longer than 16777215 bytes");

  // A printer firmware file gives the window back as it was, also a marked one that keeps the
  // code before it.
  Choose(File("marked.fmw", 100'000, "Qox", 50'000));
  EXPECT_TRUE(Enabled(kIdPrinterFw));
  EXPECT_FALSE(Enabled(kIdWirelessFw));
  EXPECT_EQ(dlg_.ChosenModuleText(), "");
}

}  // namespace
