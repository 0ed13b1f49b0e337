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
#include "ui/dialog.h"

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
    dlg_.OnFileOpen();
  }

  bool Enabled(int id) { return dlg_.GetDlgItem(id).enabled; }

  testing_support::TempDir dir_;
  RecordingHost host_;
  CVANTORNDlg dlg_{host_};
};

TEST_F(FileOpen, TaggedImageSetsModelAndKindAndEnablesFirmware) {
  ASSERT_FALSE(Enabled(kIdPrinterFw));
  dlg_.m_nFileKind = 100;
  const std::string path = File("P.fmw", kTaggedImageSize, "_BX77052xRM");
  Choose(path);
  EXPECT_EQ(dlg_.m_strFilePath, path);
  EXPECT_EQ(dlg_.m_strFileName, "P.fmw");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdFilePath), path);
  EXPECT_EQ(dlg_.m_nFileModel, 12);
  EXPECT_EQ(dlg_.m_nFileKind, 0);
  EXPECT_TRUE(dlg_.m_bFileRm52);
  EXPECT_TRUE(Enabled(kIdPrinterFw));
  EXPECT_THAT(host_.fileDialogFilters, ElementsAre(kFirmwareFileFilter));
  EXPECT_THAT(host_.calls, ElementsAre("BeginWaitCursor", "OpenFileDialog", "EndWaitCursor"));

  // The flag belongs to the file chosen now.
  Choose(File("Q.fmw", kTaggedImageSize, "_UPO"));
  EXPECT_EQ(dlg_.m_nFileModel, 21);
  EXPECT_FALSE(dlg_.m_bFileRm52);
}

TEST_F(FileOpen, MarkedFileDisablesFontsForGood) {
  dlg_.m_nFileModel = 30;
  Choose(File("BX550.fmw", 100'000, "Qox", 50'000));
  EXPECT_EQ(dlg_.m_nFileKind, 100);
  EXPECT_EQ(dlg_.m_nFileModel, 30);
  EXPECT_EQ(dlg_.m_strFileName, "BX550.fmw");
  EXPECT_FALSE(Enabled(kIdExtFont));
  EXPECT_TRUE(Enabled(kIdPrinterFw));

  Choose(File("T.fmw", kTaggedImageSize));
  EXPECT_EQ(dlg_.m_nFileKind, 0);
  EXPECT_EQ(dlg_.m_nFileModel, 0);
  EXPECT_FALSE(Enabled(kIdExtFont)) << "FILE OPEN never enables it";
}

TEST_F(FileOpen, UnmarkedFileOfAnotherSizeIsRejectedSilently) {
  Choose(File("ok.fmw", kTaggedImageSize, "_UPO"));
  dlg_.m_nFileKind = 100;
  Choose(File("short.fmw", kTaggedImageSize - 1, "_M31"));
  EXPECT_EQ(dlg_.m_strFilePath, "");
  EXPECT_EQ(dlg_.m_strFileName, "");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdFilePath), "");
  EXPECT_EQ(dlg_.m_nFileModel, 0);
  EXPECT_EQ(dlg_.m_nFileKind, 100) << "kept from before";
  EXPECT_TRUE(Enabled(kIdPrinterFw));
  EXPECT_THAT(host_.messages, IsEmpty());
}

// Cancelling, and files that cannot be taken, leave everything as it was; only the latter say so.
TEST_F(FileOpen, CancelAndUnreadableFilesChangeNothing) {
  const std::string chosen = File("ok.fmw", kTaggedImageSize, "_BX77052xRM");
  Choose(chosen);
  dlg_.GetDlgItem(kIdPrinterFw).enabled = false;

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
    EXPECT_EQ(dlg_.m_strFilePath, chosen);
    EXPECT_EQ(dlg_.m_strFileName, "ok.fmw");
    EXPECT_EQ(dlg_.GetDlgItemText(kIdFilePath), chosen);
    EXPECT_EQ(dlg_.m_nFileModel, 12);
    EXPECT_EQ(dlg_.m_nFileKind, 0);
    EXPECT_TRUE(dlg_.m_bFileRm52);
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

// What is not a file whose bytes stay put is refused with the reason, without waiting on it. The
// kernel's own files stand in for files written while they are read, as both kinds are there for
// certain: /proc's say they hold 0 bytes and give more, sysfs's say 4096 and give fewer.
TEST(ReadFirmwareFile, RefusesWhatIsNotAFileThatStaysPut) {
  testing_support::TempDir dir;
  const std::string loop = dir / "loop.fmw";
  ASSERT_EQ(symlink("loop2.fmw", loop.c_str()), 0);
  ASSERT_EQ(symlink("loop.fmw", (dir / "loop2.fmw").c_str()), 0);
  const std::string fifo = dir / "fifo.fmw";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string linkToDevice = dir / "null.fmw";
  ASSERT_EQ(symlink("/dev/null", linkToDevice.c_str()), 0);

  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {loop, "its symbolic links go round in a loop"},
      {dir.path(), "it is a folder"},
      {fifo, "it is not a regular file"},
      {"/dev/null", "it is not a regular file"},
      {linkToDevice, "it is not a regular file"},
      {"/proc/self/status", "the file changed while it was read"},
      {"/sys/devices/system/cpu/online", "the file changed while it was read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const FirmwareFileRead read = ReadFirmwareFile(c.path);
    EXPECT_EQ(read.error, c.error);
    EXPECT_THAT(read.bytes, IsEmpty());
    EXPECT_FALSE(read.tooLarge);
  }

  // A file that stays put is taken whole, however small.
  for (const std::string& bytes : {std::string(), std::string("Qox\0\xff", 5)}) {
    const std::string path = dir / "plain.fmw";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    const FirmwareFileRead read = ReadFirmwareFile(path);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), bytes);
  }
}

// Under a module's entry the operator says what the file is: no tag is looked for, the job that
// sends it becomes usable instead of the printer firmware's, and the window can say which module.
TEST_F(FileOpen, ModuleEntriesTakeTheFileAsTheModulesFirmware) {
  Choose(File("tagged.bin", kTaggedImageSize, "_BX77052xRM"));
  ASSERT_TRUE(dlg_.m_bFileRm52);
  ASSERT_TRUE(Enabled(kIdPrinterFw));
  dlg_.m_nFileKind = 100;
  EXPECT_EQ(dlg_.ChosenModuleText(), "");

  const std::string bluetooth = File("bt.bin", 5000, "_W66J");
  Choose(bluetooth, kBluetoothModuleFilterEntry);
  EXPECT_EQ(dlg_.m_strFilePath, bluetooth);
  EXPECT_EQ(dlg_.m_strFileName, "bt.bin");
  EXPECT_EQ(dlg_.GetDlgItemText(kIdFilePath), bluetooth);
  EXPECT_EQ(dlg_.m_nFileModel, 50);
  EXPECT_EQ(dlg_.m_nFmwModel, 50);
  EXPECT_EQ(dlg_.m_nFileKind, 100) << "kept, as the firmware job alone reads it";
  EXPECT_FALSE(dlg_.m_bFileRm52);
  EXPECT_FALSE(Enabled(kIdPrinterFw));
  EXPECT_TRUE(Enabled(kIdWirelessFw));
  EXPECT_EQ(dlg_.ChosenModuleText(), "Bluetooth module firmware");
  dlg_.m_bKorean = 1;
  EXPECT_EQ(dlg_.ChosenModuleText(), "블루투스 모듈 펌웨어");
  dlg_.m_bKorean = 0;

  Choose(File("wifi", 10, "x", 0), kWifiModuleFilterEntry);
  EXPECT_EQ(dlg_.m_nFileModel, 51);
  EXPECT_EQ(dlg_.ChosenModuleText(), "WiFi module firmware");

  // Longer than a frame can announce: refused like an oversized firmware file, nothing changes.
  const std::string huge = dir_ / "huge.bin";
  { std::ofstream(huge, std::ios::binary) << "x"; }
  std::filesystem::resize_file(huge, kLargestModuleFile + 1);
  Choose(huge, kBluetoothModuleFilterEntry);
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].text, "File Open Failed.");
  EXPECT_EQ(host_.messages[0].details, huge + ": it is longer than 16777215 bytes");
  EXPECT_EQ(dlg_.m_nFileModel, 51);
  EXPECT_EQ(dlg_.m_strFileName, "wifi");

  // A printer firmware file gives the window back as it was, also a marked one that keeps the
  // code before it.
  Choose(File("marked.fmw", 100'000, "Qox", 50'000));
  EXPECT_EQ(dlg_.m_nFileModel, 0);
  EXPECT_EQ(dlg_.m_nFmwModel, 0);
  EXPECT_TRUE(Enabled(kIdPrinterFw));
  EXPECT_FALSE(Enabled(kIdWirelessFw));
  EXPECT_EQ(dlg_.ChosenModuleText(), "");
}

}  // namespace
