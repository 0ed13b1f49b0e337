// The "Printer F/W" job: the chosen firmware file is read and judged before the printer is
// touched, the operator is asked before any traffic, and the printer's identification decides how
// the image goes out. Every way out gives moved print queues back and ends the wait cursor.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/stop_request.h"
#include "link/download_frame.h"
#include "link/port_config.h"
#include "link/port_link.h"
#include "printer/identify_result.h"
#include "printer/model_rules.h"
#include "ui/dialog.h"
#include "ui/model_tag_scan.h"
#include "ui/scoped_queue_move.h"
#include "ui/wait_cursor.h"

namespace {

char Lower(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return Lower(x) == Lower(y); });
}

// The name rules of steps 2 and 3: true when the file may be opened. A ".fmw" name of a known
// family sets the file's ModelCode; one of no family clears it.
bool NameAccepted(CVANTORNDlg& dlg) {
  const std::string& name = dlg.m_strFileName;
  if (name.size() < 3) return false;
  const std::string_view ending = std::string_view(name).substr(name.size() - 3);
  if (EqualsIgnoringCase(ending, "bin")) return true;
  if (!EqualsIgnoringCase(ending, "fmw")) return false;
  const std::string_view head = std::string_view(name).substr(0, 5);
  switch (name[0]) {
    case 'B':
    case 'b':
      if (head.size() == 5 && EqualsIgnoringCase(head.substr(0, 2), "bx") &&
          head.substr(2) == "550") {
        dlg.m_nFileModel = dlg.m_nFmwModel = 30;
      }
      return true;
    case 'H':
    case 'h':
      if (head.size() == 5 && head.substr(1) == "V340") dlg.m_nFileModel = dlg.m_nFmwModel = 31;
      return true;
    default:
      dlg.m_nFileModel = dlg.m_nFmwModel = 0;
      return false;
  }
}

// The stretch of the file that goes out: the bytes FILE OPEN read and judged where the file holds
// all of it, else a zero-padded copy of what it holds.
class Image {
 public:
  Image(const std::vector<uint8_t>& file, const ImagePart& part) {
    if (part.offset + part.size <= file.size()) {
      bytes_ = std::span(file).subspan(part.offset, part.size);
      return;
    }
    padded_.assign(part.size, 0);
    if (part.offset < file.size()) {
      const auto first = file.begin() + static_cast<std::ptrdiff_t>(part.offset);
      std::copy(first, file.end(), padded_.begin());
    }
    bytes_ = padded_;
  }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> padded_;
  std::span<const uint8_t> bytes_;
};

// Steps 1 to 7: the part of the file that its ModelCode names, or nullopt after the refusal's
// message.
std::optional<ImagePart> ChooseImage(CVANTORNDlg& dlg) {
  if (dlg.m_strFilePath.empty() || !NameAccepted(dlg)) {
    dlg.ShowMessage(MsgId::NoFirmwareFile);
    return std::nullopt;
  }
  if (dlg.m_fileBytes.size() > kTaggedImageSize) {
    dlg.ShowMessage(MsgId::FirmwareTooLarge);
    return std::nullopt;
  }
  const std::optional<ImagePart> part = FirmwareImagePart(dlg.m_nFileModel, dlg.m_fileBytes.size());
  if (!part) dlg.ShowMessage(MsgId::FirmwareNotSupported);
  return part;
}

constexpr bool IsFirmwareModeBase(int32_t result) {
  return std::any_of(kFirmwareModeBases.begin(), kFirmwareModeBases.end(),
                     [result](const FirmwareModeBaseRow& row) { return row.base == result; });
}
// The marked image goes out on the marked query's yes like any accepted firmware.
static_assert(IsFirmwareModeBase(kMarkedAccepted));

bool IdentificationAccepted(int32_t result) {
  return result == kRecoveryMode || IsFirmwareModeBase(result);
}

// Where the job ends once the port is chosen and the queues are moved.
struct Sending {
  bool sent = false;       // a transfer ran; written is its result
  bool wouldSend = false;  // a dry run found the printer would take the image
  int32_t written = 0;
};

// A dry run ends where the transfer would begin, with what it would have sent.
Sending WouldSend(CVANTORNDlg& dlg, size_t bytes, const std::string& how) {
  PortClose();
  dlg.m_host.Diagnostic("would download " + std::to_string(bytes) + " bytes " + how);
  return {false, true, 0};
}

// The port or address the job is about to use, as a technician names it.
std::string PortText(const CVANTORNDlg& dlg) {
  if (PortKindOf(dlg.m_strPort) == PortKind::Tcp) {
    return dlg.m_strPort + " " + FormatIpAddress(dlg.m_ipAddr.address);
  }
  return dlg.m_strPort;
}

// Steps 11 to 16, with the port chosen and the queues moved.
Sending AskIdentifySend(CVANTORNDlg& dlg, int32_t baud, std::span<const uint8_t> image) {
  // The operator is asked before the printer is, so the line says what will be asked, not what
  // happens: the printer's verdict comes after it.
  dlg.m_host.Diagnostic(
      "will ask the printer on " + PortText(dlg) + " whether it takes " + dlg.m_strFilePath + " (" +
      (dlg.m_strFileTag.empty() ? std::string("no model tag") : "model tag " + dlg.m_strFileTag) +
      ", " + std::to_string(image.size()) + " bytes of image)" +
      (dlg.m_bDryRun ? "; a dry run sends nothing" : " and download it if it does"));
  if (!dlg.m_bDryRun && dlg.ShowMessage(MsgId::ConfirmFirmware) != MsgAnswer::Yes) return {};
  dlg.m_nDownloadMode = kFirmwareJob;
  int32_t bootFlag = 0;
  const int32_t result = dlg.m_nFileKind == CVANTORNDlg::kMarkedFile
                             ? dlg.IdentifyMarkedPrinter(dlg.m_strPort, baud, kFirmwareJob)
                             : dlg.IdentifyPrinter(dlg.m_strPort, baud, kFirmwareJob, bootFlag);
  if (!IdentificationAccepted(result)) {
    // The marked query leaves the port open on a refusal; nothing more goes to this printer.
    PortClose();
    return {};
  }
  if (StoppedBeforeSending(dlg)) return {};
  const auto* data = image.data();
  const auto size = static_cast<int32_t>(image.size());
  if (bootFlag == 1) {
    const std::optional<int32_t> modeBase = FirmwareModeBase(dlg.m_nFileModel);
    if (!modeBase) {
      dlg.ShowMessage(MsgId::FirmwareNotSupported);
      return {};
    }
    if (dlg.m_bDryRun) {
      return WouldSend(dlg, image.size() + frame::kOverhead,
                       "with mode base " + std::to_string(*modeBase) + " (recovery mode)");
    }
    if (dlg.ShowMessage(MsgId::ConfirmRecoveryFirmware) != MsgAnswer::Yes ||
        StoppedBeforeSending(dlg)) {
      return {};
    }
    return {true, false,
            dlg.TransferImage(dlg.m_strPort, baud, dlg.m_nDownloadMode, *modeBase, data, size)};
  }
  if (dlg.m_nFileKind == CVANTORNDlg::kMarkedFile) {
    if (dlg.m_bDryRun) return WouldSend(dlg, image.size(), "as a marked image, without a frame");
    return {true, false,
            dlg.TransferRawImage(dlg.m_strPort, baud, dlg.m_nDownloadMode, 0, data, size)};
  }
  if (dlg.m_bDryRun) {
    return WouldSend(dlg, image.size() + frame::kOverhead,
                     "with mode base " + std::to_string(result));
  }
  return {true, false,
          dlg.TransferImage(dlg.m_strPort, baud, dlg.m_nDownloadMode, result, data, size)};
}

}  // namespace

void CVANTORNDlg::OnPrinterFw() {
  (void)DownloadPrinterFirmware();
}

bool CVANTORNDlg::DownloadPrinterFirmware() {
  const std::optional<ImagePart> part = ChooseImage(*this);
  if (!part) return false;
  const Image image(m_fileBytes, *part);
  // The queues are back and the cursor ended before the outcome is shown.
  const Sending sending = [&]() -> Sending {
    const WaitCursor cursor(m_host);
    const int32_t baud = ReadPortChoice();
    const std::optional<ScopedQueueMove> queues = HoldQueuesFor(*this, m_strPort);
    return AskIdentifySend(*this, baud, image.bytes());
  }();
  if (sending.wouldSend) return true;
  if (!sending.sent) return false;
  const auto size = static_cast<int32_t>(image.bytes().size());
  const bool complete =
      sending.written == size + static_cast<int32_t>(frame::kOverhead) || sending.written == size;
  // The counters count this session's completed downloads; the system showed them but never
  // counted.
  if (complete) SetDlgItemText(kIdFirmwareCount, std::to_string(++m_nFirmwareCount));
  ShowMessage(complete ? MsgId::FirmwareCompleted : MsgId::FirmwareNotDownloaded);
  return complete;
}
