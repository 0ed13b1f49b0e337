// The details beside the system's messages: the system's boxes name no device, file or count, and
// a technician at a printer that refused an image, or would not answer, needs them to act.
#include <string>

#include "fonts/scramble_key.h"
#include "link/peer_watch.h"
#include "printer/model_rules.h"
#include "ui/dialog.h"
#include "ui/model_tag_scan.h"
#include "util/printable_text.h"

namespace {

// The printer's own bytes, which may hold anything: escaped, so that the line stays one line.
std::string Quoted(const std::string& text) {
  return "\"" + PrintableText(text) + "\"";
}

}  // namespace

std::string CVANTORNDlg::MessageDetails(MsgId id) const {
  switch (id) {
    case MsgId::PortUnableToConnect:
    case MsgId::ProbePortUnableToConnect:
    case MsgId::TransferPortUnableToConnect:
    case MsgId::PatternPortUnableToConnect: {
      const PortOpenFailure* failure = PortLastOpenFailure();
      if (failure == nullptr) return {};
      std::string line = m_cbPort.GetText();
      // USB's failure names no device but the port itself: "USB is USB" says nothing.
      if (!failure->device.empty() && failure->device != line) line += " is " + failure->device;
      line += ": " + failure->reason;
      if (!failure->hint.empty()) line += " (" + failure->hint + ")";
      return line;
    }
    case MsgId::WirelessPrinterUnsupported:
    case MsgId::WirelessModuleMismatch: {
      // A technician knows modules by name; their codes are the tool's own.
      // The job takes module files only, and the mismatch is shown once the module is found.
      const std::string line =
          "file " + m_strFileName + " is " + std::string(ModuleName(m_nFileModel)) +
          " module firmware; the printer (model token " + Quoted(m_strPrinterToken) + ") has ";
      if (id == MsgId::WirelessPrinterUnsupported) {
        return line + "no wireless module the tool can load (Bluetooth or WiFi)";
      }
      return line + "a " + std::string(ModuleName(m_nPrinterModel)) + " module";
    }
    case MsgId::FirmwareModelMismatch:
    case MsgId::FirmwareNotSupported:
    case MsgId::FontPrinterUnsupported: {
      std::string line = "file " + (m_strFileName.empty() ? std::string("(none)") : m_strFileName);
      if (IsModuleModel(m_nFileModel)) {
        line += " is " + std::string(ModuleName(m_nFileModel)) + " module firmware";
      } else if (m_nFileKind == kMarkedFile) {
        line += " carries the marker " + std::string(kFileMarker);
      } else if (m_strFileTag.empty()) {
        line += " carries no model tag";
      } else {
        line += " carries the model tag " + m_strFileTag;
      }
      line += " (model code " + std::to_string(m_nFileModel) + "); ";
      if (m_strPrinterToken.empty()) return line + "the printer was not asked";
      return line + "the printer's model token is " + Quoted(m_strPrinterToken) + " (model code " +
             std::to_string(m_nPrinterModel) + ")";
    }
    case MsgId::FontScrambleKeyMissing:
      return FontScrambleKeyNotFound();
    // The system's numbered communication error tells the step, not what the printer did.
    case MsgId::IdentifyNotWritten:
    case MsgId::FirstReplyRefused:
    case MsgId::NoModelReply:
      return m_strExchangeFailure;
    case MsgId::FontNotSupported:
      if (m_strPrinterToken.empty()) return {};
      return "the printer's model token is " + Quoted(m_strPrinterToken) + " (model code " +
             std::to_string(m_nPrinterModel) + "): no font family of the tool's is offered for it";
    case MsgId::TransferWriteFailed:
    case MsgId::FirmwareNotDownloaded:
    case MsgId::WirelessNotDownloaded:
    case MsgId::FontNotDownloaded: {
      std::string line = "the printer took " + std::to_string(m_lastTransfer.taken) + " of " +
                         std::to_string(m_lastTransfer.total) + " bytes";
      switch (m_lastTransfer.end) {
        case PortEnding::PeerHungUp:
          return line + "; it hung up";
        case PortEnding::WriteTimedOut:
          return line + "; it took nothing within the write time-out";
        case PortEnding::PeerGone:
          return line + "; it stopped answering (nothing acknowledged for " +
                 std::to_string(kPeerUnanswered.count() / 1000) +
                 " s: unplugged, switched off or out of reach)";
        case PortEnding::PeerWedged:
          return line + "; it answered but took nothing for " +
                 std::to_string(kPeerWedged.count() / 1000) + " s";
        case PortEnding::Closed:
          break;
      }
      return line;
    }
    case MsgId::FileOpenFailed:
      return m_strFilePath;
    default:
      return {};
  }
}
