// What a job needs of a face's window: the host that shows its messages in the face's language,
// and what the details beside those messages name, as the job learns it. A job keeps its own copy
// of these facts, so nothing it does writes a face's state; a face reads them back from the job's
// outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/file_refusal.h"
#include "engine/messages.h"
#include "engine/window_host.h"
#include "link/port_link.h"

// The file kind of a file carrying the marker, sent whole in the raw form.
inline constexpr int kMarkedFileKind = 100;

// What the last transfer achieved, for a technician's explanation of a communication error.
struct TransferReport {
  int64_t total = 0;    // bytes of the frame or raw image
  int64_t written = 0;  // bytes the writes sent
  // Bytes the printer took: over TCP what it acknowledged, on a device link what the writes
  // counted.
  int64_t taken = 0;
  PortEnding end = PortEnding::Closed;
  PortKind port = PortKind::Usb;
  // False over TCP where the system cannot count acknowledgements: taken is then what was sent.
  bool takenCounted = true;
  bool operator==(const TransferReport&) const = default;
};

// Everything the details beside a message name.
struct MessageFacts {
  std::string portText;  // the port list's entry
  std::string fileName;
  std::string filePath;
  int fileModel = 0;
  int fileKind = 0;
  std::string fileTag;
  // Why FILE OPEN rejected the file it read, which leaves the job no file to send.
  std::optional<FileRefusal> fileRefusal;
  std::string printerToken;  // of the last identification; empty before
  int printerModel = 0;
  std::string exchangeFailure;  // why the last identification failed
  TransferReport lastTransfer;
  // Why the port did not open, for the details of a port's message; empty after an open that
  // succeeded.
  std::optional<PortOpenFailure> openFailure;
};

// What a technician needs beside message id to act on it, from facts, in Korean when korean is set:
// the port's device and the system's reason for a port that did not open, why a chosen file is no
// file to send, the file's model tag and the printer's model token for a refusal, the bytes the
// printer took and how the link ended for a communication error; empty for the rest.
std::string MessageDetailsFor(MsgId id, const MessageFacts& facts, bool korean);

// Shows message id on host in Korean when korean is set, with the system's text of an error
// appended where the message carries one and details as the box's details.
MsgAnswer ShowMessageOn(WindowHost& host, bool korean, MsgId id, std::string_view systemText,
                        const std::string& details);

class JobWindow {
 public:
  JobWindow(WindowHost& host, bool korean, MessageFacts facts)
      : host_(host), korean_(korean), facts_(std::move(facts)) {}

  MsgAnswer Show(MsgId id, std::string_view systemText = {}) {
    return ShowMessageOn(host_, korean_, id, systemText, MessageDetailsFor(id, facts_, korean_));
  }
  WindowHost& host() const { return host_; }
  bool korean() const { return korean_; }
  MessageFacts& facts() { return facts_; }
  // Keeps why link's last open failed, then shows id.
  MsgAnswer ShowOpenFailed(MsgId id, const PortLink& link) {
    const PortOpenFailure* failure = link.LastOpenFailure();
    facts_.openFailure = failure != nullptr ? std::optional(*failure) : std::nullopt;
    return Show(id);
  }
  const MessageFacts& facts() const { return facts_; }

 private:
  WindowHost& host_;
  bool korean_;
  MessageFacts facts_;
};
