// The "Printer F/W" job: the chosen firmware file is read and judged before the printer is
// touched, the operator is asked before any traffic (the command asks once the printer has taken
// the file: FirmwareRequest::askOnceAccepted), and the printer's identification decides how
// the image goes out. Every way out gives moved print queues back and ends the wait cursor.
#include "jobs/firmware_job.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/model_tag_scan.h"
#include "engine/printer_queries.h"
#include "engine/stop_request.h"
#include "engine/transfer.h"
#include "engine/wait_cursor.h"
#include "link/download_frame.h"
#include "link/port_link.h"
#include "printer/identify_result.h"
#include "printer/model_rules.h"
#include "util/printable_text.h"
#include "util/text.h"

namespace {

// The stretch of the file that goes out: the bytes FILE OPEN read and judged where the file holds
// all of it, else a zero-padded copy of what it holds.
class Image {
 public:
  Image(std::span<const uint8_t> file, const ImagePart& part) {
    if (part.offset + part.size <= file.size()) {
      bytes_ = file.subspan(part.offset, part.size);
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

// One run of the job: its request, its link and window, and what it has found so far.
struct Run {
  const FirmwareRequest& request;
  PortLink& link;
  JobWindow& window;
  FirmwareOutcome outcome;
  int fileModel = request.file.model;  // as the name rules leave it
  int fmwModel = request.file.fmwModel;
};

// The file judged before the printer is touched (its name, its size, a stretch for its model):
// the part of the file that its ModelCode names, or nullopt after the refusal's message.
std::optional<ImagePart> ChooseImage(Run& run) {
  const ChosenFile& file = run.request.file;
  bool accepted = false;
  if (!file.path.empty()) {
    const FirmwareName name = FirmwareNameRule(file.name);
    if (name.model) {
      run.fileModel = run.fmwModel = *name.model;
      run.outcome.nameModel = *name.model;
      run.window.facts().fileModel = *name.model;
    }
    accepted = name.accepted;
  }
  if (!accepted) {
    run.window.Show(MsgId::NoFirmwareFile);
    return std::nullopt;
  }
  if (file.bytes.size() > kTaggedImageSize) {
    run.window.Show(MsgId::FirmwareTooLarge);
    return std::nullopt;
  }
  const std::optional<ImagePart> part = FirmwareImagePart(run.fileModel, file.bytes.size());
  if (!part) run.window.Show(MsgId::FirmwareNotSupported);
  return part;
}

// Whether the printer takes the image: a firmware mode base, recovery mode, or the marked file's
// yes.
bool IdentificationAccepted(const Identification& answer) {
  return std::holds_alternative<identification::ModeBase>(answer) ||
         std::holds_alternative<identification::RecoveryMode>(answer) ||
         std::holds_alternative<identification::MarkedAccepted>(answer);
}

// Where the job ends once the port is chosen and the queues are moved.
int32_t FrameLength(std::span<const uint8_t> image) {
  return static_cast<int32_t>(image.size() + frame::kOverhead);
}

struct Sending {
  bool sent = false;       // a transfer ran; written is its result
  bool wouldSend = false;  // a dry run found the printer would take the image
  int32_t written = 0;
  int32_t whole = 0;  // what a complete transfer returns: the frame, or the marked image alone
};

// A dry run ends where the transfer would begin, with what it would have sent.
Sending WouldSend(Run& run, size_t bytes, const std::string& how) {
  run.link.Close();
  run.window.host().Diagnostic("would download " + std::to_string(bytes) + " bytes " + how);
  return {false, true, 0};
}

// The question, the printer's identification and the transfer, with the port chosen and the
// queues moved.
Sending AskIdentifySend(Run& run, std::span<const uint8_t> image) {
  const FirmwareRequest& request = run.request;
  JobWindow& window = run.window;
  const bool dryRun = request.dryRun;
  const bool marked = request.file.kind == kMarkedFileKind;
  const bool askFirst = !dryRun && (!request.askOnceAccepted || marked);
  // Asked before the printer is, the line says what will be asked, not what happens: the
  // printer's verdict comes after it.
  window.host().Diagnostic(
      "will ask the printer on " + request.port.Text() + " whether it takes " +
      PrintableText(request.file.path) + " (" +
      (request.file.tag.empty() ? std::string("no model tag") : "model tag " + request.file.tag) +
      ", " + std::to_string(image.size()) + " bytes of image)" +
      (dryRun ? "; a dry run sends nothing" : " and download it if it does"));
  if (askFirst && window.Show(MsgId::ConfirmFirmware) != MsgAnswer::Yes) return {};
  const std::string& port = request.port.port;
  const PortConfig config = request.port.Config(request.port.Baud(), request.port.flowControl);
  const IdentifyRequest asking{
      config,       kFirmwareJob,      run.fileModel,
      run.fmwModel, request.file.rm52, static_cast<int64_t>(request.file.bytes.size())};
  PortLink& link = run.link;
  const IdentifyOutcome identified =
      marked ? IdentifyMarkedPrinter(link, asking, window) : IdentifyPrinter(link, asking, window);
  run.outcome.answer = identified.answer;
  if (!IdentificationAccepted(identified.answer)) {
    // The marked query leaves the port open on a refusal; nothing more goes to this printer.
    link.Close();
    return {};
  }
  if (StoppedBeforeSending(link, window.host())) return {};
  if (!dryRun && !askFirst) {
    if (window.Show(MsgId::ConfirmFirmware) != MsgAnswer::Yes ||
        StoppedBeforeSending(link, window.host())) {
      return {};
    }
  }
  if (identified.bootFlag.value_or(0) == 1) {
    const std::optional<int32_t> modeBase = FirmwareModeBase(run.fileModel);
    if (!modeBase) {
      window.Show(MsgId::FirmwareNotSupported);
      return {};
    }
    if (dryRun) {
      return WouldSend(run, image.size() + frame::kOverhead,
                       "with mode base " + std::to_string(*modeBase) + " (recovery mode)");
    }
    if (window.Show(MsgId::ConfirmRecoveryFirmware) != MsgAnswer::Yes ||
        StoppedBeforeSending(link, window.host())) {
      return {};
    }
    return {true, false, SendImage(link, config, port, kFirmwareJob, *modeBase, image, window),
            FrameLength(image)};
  }
  if (marked) {
    if (dryRun) return WouldSend(run, image.size(), "as a marked image, without a frame");
    return {true, false, SendRawImage(link, config, port, image, window),
            static_cast<int32_t>(image.size())};
  }
  const int32_t modeBase = ModeBaseOf(identified.answer).value_or(0);
  if (dryRun) {
    return WouldSend(run, image.size() + frame::kOverhead,
                     "with mode base " + std::to_string(modeBase));
  }
  return {true, false, SendImage(link, config, port, kFirmwareJob, modeBase, image, window),
          FrameLength(image)};
}

// What the job leaves for the window: what its window learnt.
FirmwareOutcome Finished(Run& run) {
  const MessageFacts& facts = run.window.facts();
  run.outcome.printer = {facts.printerToken, facts.printerModel, facts.exchangeFailure};
  run.outcome.transfer = facts.lastTransfer;
  return run.outcome;
}

}  // namespace

FirmwareOutcome RunFirmwareJob(const FirmwareRequest& request, PortLink& link, JobWindow& window,
                               const QueueMoves& queues) {
  Run run{request, link, window, {}};
  const std::optional<ImagePart> part = ChooseImage(run);
  if (!part) return Finished(run);
  const Image image(request.file.bytes, *part);
  // The queues are back and the cursor ended before the outcome is shown.
  const Sending sending = [&]() -> Sending {
    const WaitCursor cursor(window.host());
    const std::optional<ScopedQueueMove> held = queues.Hold(request.port.port);
    return AskIdentifySend(run, image.bytes());
  }();
  if (sending.wouldSend) {
    run.outcome.completed = run.outcome.wouldSend = true;
    return Finished(run);
  }
  if (!sending.sent) return Finished(run);
  // Measured against what this transfer sends: a frame that came back short by its seven bytes
  // of head and checksum is not a marked image sent whole.
  const bool complete = sending.written == sending.whole;
  run.outcome.completed = run.outcome.counted = complete;
  run.outcome.shown = complete ? MsgId::FirmwareCompleted : MsgId::FirmwareNotDownloaded;
  window.Show(*run.outcome.shown);
  return Finished(run);
}
