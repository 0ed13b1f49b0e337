// The details beside the system's messages: the system's boxes name no device, file or count, and
// a technician at a printer that refused an image, or would not answer, needs them to act.
#include <string>

#include "engine/job_window.h"
#include "engine/model_tag_scan.h"
#include "fonts/scramble_key.h"
#include "link/peer_watch.h"
#include "printer/model_rules.h"
#include "util/printable_text.h"

namespace {

// The printer's own bytes, which may hold anything: escaped, so that the line stays one line.
std::string Quoted(const std::string& text) {
  return "\"" + PrintableText(text) + "\"";
}

// How far a transfer got, in what the port can tell: a connection's printer acknowledges what it
// took, a serial line only takes what is written to it, and a USB or parallel printer's driver
// takes what the printer does.
std::string TransferCounts(const TransferReport& transfer) {
  const std::string ofAll =
      std::to_string(transfer.taken) + " of " + std::to_string(transfer.total);
  if (transfer.port == PortKind::Serial) return "wrote " + ofAll + " bytes to the line";
  if (transfer.port != PortKind::Tcp) return "the printer took " + ofAll + " bytes";
  if (!transfer.takenCounted) {
    return "sent " + ofAll + " bytes (this system cannot tell how many the printer acknowledged)";
  }
  return "the printer acknowledged " + ofAll + " bytes";
}

std::string TransferDetails(const TransferReport& transfer) {
  const std::string counts = TransferCounts(transfer);
  // A serial line's count names no printer for the clause after it to refer to.
  const std::string printer = transfer.port == PortKind::Serial ? "the printer" : "it";
  switch (transfer.end) {
    case PortEnding::PeerHungUp:
      return counts + "; " + printer + " hung up";
    case PortEnding::WriteTimedOut:
      return counts + "; " + printer + " took nothing within the write time-out";
    case PortEnding::PeerGone:
      return counts + "; " + printer + " stopped answering (nothing acknowledged for " +
             std::to_string(kPeerUnanswered.count() / 1000) +
             " s: unplugged, switched off or out of reach)";
    case PortEnding::PeerWedged:
      return counts + "; " + printer + " answered but took nothing for " +
             std::to_string(kPeerWedged.count() / 1000) + " s";
    case PortEnding::PeerReset:
      if (!transfer.takenCounted) {
        return "the printer reset the connection before taking the whole image; " + counts;
      }
      return "the printer reset the connection before taking the whole image; it acknowledged " +
             std::to_string(transfer.taken) + " of " + std::to_string(transfer.total) + " bytes";
    case PortEnding::NoEndSeen:
      return counts + "; the printer neither closed the connection nor reset it within " +
             std::to_string(kPeerWedged.count() / 1000) +
             " s after the last byte, so nothing shows that it read them all";
    case PortEnding::Closed:
    case PortEnding::PrinterClosed:
    case PortEnding::PrinterKeptOpen:
      break;
  }
  return counts;
}

}  // namespace

std::string MessageDetailsFor(MsgId id, const MessageFacts& facts) {
  switch (id) {
    case MsgId::PortUnableToConnect:
    case MsgId::ProbePortUnableToConnect:
    case MsgId::TransferPortUnableToConnect:
    case MsgId::PatternPortUnableToConnect: {
      const std::optional<PortOpenFailure>& failure = facts.openFailure;
      if (!failure) return {};
      std::string line = facts.portText;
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
      const std::string line = "file " + PrintableText(facts.fileName) + " is " +
                               std::string(ModuleName(facts.fileModel)) +
                               " module firmware; the printer (model token " +
                               Quoted(facts.printerToken) + ") has ";
      if (id == MsgId::WirelessPrinterUnsupported) {
        return line + "no wireless module the tool can load (Bluetooth or WiFi)";
      }
      return line + "a " + std::string(ModuleName(facts.printerModel)) + " module";
    }
    case MsgId::FirmwareModelMismatch:
    case MsgId::FirmwareNotSupported:
    case MsgId::FontPrinterUnsupported: {
      std::string line = "file " + (facts.fileName.empty() ? std::string("(none)")
                                                           : PrintableText(facts.fileName));
      if (IsModuleModel(facts.fileModel)) {
        line += " is " + std::string(ModuleName(facts.fileModel)) + " module firmware";
      } else if (facts.fileKind == kMarkedFileKind) {
        line += " carries the marker " + std::string(kFileMarker);
      } else if (facts.fileTag.empty()) {
        line += " carries no model tag";
      } else {
        line += " carries the model tag " + facts.fileTag;
      }
      line += " (model code " + std::to_string(facts.fileModel) + "); ";
      if (facts.printerToken.empty()) return line + "the printer was not asked";
      return line + "the printer's model token is " + Quoted(facts.printerToken) + " (model code " +
             std::to_string(facts.printerModel) + ")";
    }
    case MsgId::FontScrambleKeyMissing:
      return FontScrambleKeyNotFound();
    // The system's numbered communication error tells the step, not what the printer did.
    case MsgId::IdentifyNotWritten:
    case MsgId::FirstReplyRefused:
    case MsgId::NoModelReply:
      return facts.exchangeFailure;
    case MsgId::FontNotSupported:
      if (facts.printerToken.empty()) return {};
      return "the printer's model token is " + Quoted(facts.printerToken) + " (model code " +
             std::to_string(facts.printerModel) +
             "): no font family of the tool's is offered for it";
    case MsgId::TransferWriteFailed:
    case MsgId::FirmwareNotDownloaded:
    case MsgId::WirelessNotDownloaded:
    case MsgId::FontNotDownloaded:
      return TransferDetails(facts.lastTransfer);
    case MsgId::FileOpenFailed:
      return facts.filePath;
    default:
      return {};
  }
}

MsgAnswer ShowMessageOn(WindowHost& host, bool korean, MsgId id, std::string_view systemText,
                        const std::string& details) {
  const MessagePair& message = Message(id);
  std::string text(korean ? message.korean : message.english);
  text += systemText;
  if (message.caption.empty()) return host.AppMessageBox(text, message.style, details);
  return host.MessageBox(text, std::string(message.caption), message.style, details);
}
