#include "sim/printer_sim.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "link/download_frame.h"
#include "sim/command_matcher.h"
#include "sim/endpoints.h"
#include "sim/event_log.h"
#include "sim/font_arrival.h"
#include "sim/frame_decoder.h"
#include "sim/line_pacer.h"

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kXon = 0x11;
constexpr size_t kReadChunk = size_t{64} * 1024;
// Small enough that a paced line reads in steps of a few milliseconds even at high rates.
constexpr size_t kPacedChunk = 512;
// A stalled printer should make the sender back up after a few kilobytes; once it reads again it
// has a printer's buffer again.
constexpr int kStalledReceiveBuffer = 4096;
// What pads an oversized reply: alternating bits, and never a flow-control character.
constexpr uint8_t kReplyFiller = 0x55;

struct PendingReply {
  Clock::time_point due;
  std::vector<uint8_t> bytes;
};

}  // namespace

struct PrinterSim::Impl {
  explicit Impl(Options o)
      : options(std::move(o)),
        faults(options.faults),
        decoder([this](DecodedFrame f) { OnFrame(std::move(f)); },
                [this](const uint8_t* data, size_t size) { OnOtherBytes(data, size); }),
        matcher(ProfileExchanges(options.profile)),
        // A network printer frees its buffer a segment at a time. One that frees a few bytes at a
        // time keeps its receive window shut, as receivers avoid announcing small windows, and
        // the sender waits out its probe back-off: seconds of silence at serial speed.
        pacer(options.baud, options.tcpAddress.empty() ? 1 : kPrinterSegment) {}

  bool tcp() const { return !options.tcpAddress.empty(); }

  bool Start(std::string* error);
  void Stop();
  void CloseAll();

  void Serve();
  void KeepRebootInStep(Clock::time_point now);
  void KeepListenerInStep(const Faults& f, uint64_t version);
  void KeepReceiveBufferInStep(const Faults& f);
  void ApplyThresholds(const Faults& f);
  void SendDue(Clock::time_point now, const Faults& f);
  bool WantsToRead(const Faults& f) const;
  void Accept(const Faults& f);
  void Read(const Faults& f);
  void HangUp();
  void Vanish();
  void Publish(const uint8_t* data, size_t size);
  void OnFrame(DecodedFrame frame);
  void OnOtherBytes(const uint8_t* data, size_t size);
  void WriteToPeer(const uint8_t* data, size_t size);
  int PeerFd() const { return tcp() ? connection.get() : pty.master.get(); }

  const Options options;

  // Shared with the callers' threads.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  Faults faults;
  uint64_t faultsVersion = 0;
  std::vector<uint8_t> received;
  std::vector<DecodedFrame> frames;
  size_t connections = 0;

  bool started = false;  // guarded by mutex; the rest is set by Start before the thread runs
  std::string ptyPath;
  UniqueFd wake;  // eventfd: SetFaults and Stop
  std::atomic<bool> stopping{false};
  std::thread thread;

  // The serving thread's own.
  UniqueFd listener;
  UniqueFd connection;
  bool connectionShrunk = false;  // its receive buffer is the stalled size
  Pty pty;
  bool hungUp = false;    // pseudo-terminal: the disconnect fault has stopped all reading
  bool vanished = false;  // the vanish fault has struck: nothing is served any more
  uint64_t listenFailedVersion = UINT64_MAX;  // the faults under which listening last failed
  EventLog events;
  std::FILE* record = nullptr;
  FrameDecoder decoder;
  CommandMatcher matcher;
  LinePacer pacer;
  size_t total = 0;  // bytes received, as counted by the serving thread
  std::vector<DecodedFrame> newFrames;
  size_t savedFrames = 0;
  std::deque<PendingReply> replies;
  std::optional<size_t> xoffSentFor;  // the xoffAfter value whose XOFF has gone out
  std::optional<Clock::time_point> xonDue;
  std::optional<size_t> busyFor;               // the busyAfter value whose spell has begun
  std::optional<Clock::time_point> busyUntil;  // while busy
  bool rebootDue = false;  // a download has arrived that the printer restarts to take
  bool away = false;       // restarting: no listener, and a pseudo-terminal drops what it reads
  std::optional<Clock::time_point> backAt;  // while away; none when it never comes back
};

bool PrinterSim::Impl::Start(std::string* error) {
  if (started) {
    *error = "the simulator has already been started";
    return false;
  }
  if (tcp() && !ValidIpv4(options.tcpAddress)) {
    *error = "not an IPv4 address: " + options.tcpAddress;
    return false;
  }
  if (!events.Open(options.eventsPath)) {
    *error = SystemError("open " + options.eventsPath);
    return false;
  }
  bool ok = true;
  if (!options.recordPath.empty()) {
    record = std::fopen(options.recordPath.c_str(), "we");
    if (record == nullptr) {
      *error = SystemError("open " + options.recordPath);
      ok = false;
    }
  }
  if (ok && !options.payloadDir.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(options.payloadDir, failed);
    if (failed) {
      *error = options.payloadDir + ": " + failed.message();
      ok = false;
    }
  }
  if (ok) {
    wake.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) {
      *error = SystemError("eventfd");
      ok = false;
    }
  }
  if (ok && tcp() && !faults.refuse) {
    listener =
        Listen(options.tcpAddress, options.tcpPort, PrinterReceiveBuffer(options.baud), error);
    ok = listener.valid();
    if (ok) {
      events.Write(Event(events.Now(), "listening")
                       .Text("address", options.tcpAddress)
                       .Number("port", options.tcpPort));
    }
  }
  if (ok && !tcp()) {
    ok = OpenPty(&pty, error) &&
         (options.ptyLink.empty() || ReplaceSymlink(pty.path, options.ptyLink, error));
    if (ok) {
      ptyPath = pty.path;
      events.Write(Event(events.Now(), "listening").Text("pty", pty.path));
    }
  }
  if (!ok) {
    CloseAll();
    return false;
  }
  stopping = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    started = true;
  }
  thread = std::thread([this] { Serve(); });
  return true;
}

void PrinterSim::Impl::Stop() {
  if (!started) return;
  stopping = true;
  const uint64_t one = 1;
  (void)!write(wake.get(), &one, sizeof one);
  thread.join();
  {
    std::lock_guard<std::mutex> lock(mutex);
    started = false;
  }
  CloseAll();
}

void PrinterSim::Impl::CloseAll() {
  connection.Reset();
  listener.Reset();
  pty.master.Reset();
  pty.slave.Reset();
  if (!options.ptyLink.empty() && !pty.path.empty()) RemoveSymlinkTo(pty.path, options.ptyLink);
  wake.Reset();
  if (record != nullptr) (void)std::fclose(record);
  record = nullptr;
  events.Close();
}

void PrinterSim::Impl::Serve() {
  while (true) {
    Faults f;
    uint64_t version = 0;  // which SetFaults f comes from
    {
      std::lock_guard<std::mutex> lock(mutex);
      f = faults;
      version = faultsVersion;
    }
    Clock::time_point now = Clock::now();
    KeepRebootInStep(now);
    KeepListenerInStep(f, version);
    KeepReceiveBufferInStep(f);
    ApplyThresholds(f);
    SendDue(now, f);

    pollfd fds[3] = {};
    nfds_t count = 0;
    fds[count++] = {wake.get(), POLLIN, 0};
    pollfd* listening = nullptr;
    if (listener.valid() && !connection.valid()) {
      listening = &fds[count];
      fds[count++] = {listener.get(), POLLIN, 0};
    }
    pollfd* peer = nullptr;
    std::optional<Clock::time_point> until;
    if (PeerFd() >= 0 && !hungUp) {
      short wanted = 0;
      if (WantsToRead(f)) {
        // Waiting for a batch rather than a byte keeps a fast line from costing a wake-up a byte.
        if (pacer.Allowance(now) >= pacer.batch()) {
          wanted = POLLIN;
        } else {
          until = pacer.ReadyAt();
        }
      }
      peer = &fds[count];
      fds[count++] = {PeerFd(), wanted, 0};
    }
    if (!replies.empty() && (!until || replies.front().due < *until)) until = replies.front().due;
    if (xonDue && (!until || *xonDue < *until)) until = *xonDue;
    if (busyUntil && (!until || *busyUntil < *until)) until = *busyUntil;
    if (backAt && (!until || *backAt < *until)) until = *backAt;

    timespec timeout{};
    if (until) {
      const auto wait = std::max(Clock::duration::zero(), *until - now);
      timeout.tv_sec = static_cast<time_t>(wait / std::chrono::seconds(1));
      timeout.tv_nsec = static_cast<long>((wait % std::chrono::seconds(1)).count());
    }
    if (ppoll(fds, count, until ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) break;

    if (fds[0].revents != 0) {
      uint64_t drained = 0;
      (void)!read(wake.get(), &drained, sizeof drained);
      if (stopping) break;
    }
    if (listening != nullptr && (listening->revents & POLLIN) != 0) Accept(f);
    if (peer != nullptr && peer->revents != 0) {
      if ((peer->revents & POLLIN) != 0) {
        Read(f);
      } else if (tcp()) {
        // Reset or hung up while we were not reading.
        HangUp();
      } else {
        hungUp = true;
      }
    }
  }
}

void PrinterSim::Impl::KeepRebootInStep(Clock::time_point now) {
  if (rebootDue) {
    rebootDue = false;
    away = true;
    // The listener first: whoever sees the hang-up must find the printer gone.
    listener.Reset();
    if (connection.valid()) HangUp();
    replies.clear();
    xonDue.reset();
    Event event(events.Now(), "reboot");
    if (options.reboot->away) {
      backAt = now + *options.reboot->away;
      event.Number("away_ms", static_cast<uint64_t>(options.reboot->away->count()));
    }
    events.Write(event);
  }
  if (away && backAt && now >= *backAt) {
    away = false;
    backAt.reset();
    if (options.reboot->token) {
      // The new firmware names itself in the model query's reply.
      PrinterProfile profile = options.profile;
      profile.modelReply = *options.reboot->token;
      matcher = CommandMatcher(ProfileExchanges(profile));
    }
    decoder.Reset();
    matcher.Reset();
    // A TCP printer listens again in KeepListenerInStep, which writes the event.
    if (!tcp()) events.Write(Event(events.Now(), "listening").Text("pty", ptyPath));
  }
}

void PrinterSim::Impl::KeepListenerInStep(const Faults& f, uint64_t version) {
  if (!tcp() || away) return;
  if (f.refuse && listener.valid()) {
    listener.Reset();
    events.Write(Event(events.Now(), "refusing"));
  } else if (!f.refuse && !listener.valid() && !vanished && listenFailedVersion != version) {
    std::string error;
    listener =
        Listen(options.tcpAddress, options.tcpPort, PrinterReceiveBuffer(options.baud), &error);
    if (listener.valid()) {
      events.Write(Event(events.Now(), "listening")
                       .Text("address", options.tcpAddress)
                       .Number("port", options.tcpPort));
    } else {
      // Tried again when the faults next change, rather than in a busy loop.
      listenFailedVersion = version;
      events.Write(Event(events.Now(), "error").Text("message", error));
    }
  }
}

void PrinterSim::Impl::KeepReceiveBufferInStep(const Faults& f) {
  const bool stalled = f.stall || (f.stallAfter && total >= *f.stallAfter);
  if (!connection.valid() || connectionShrunk == stalled) return;
  const int size = stalled ? kStalledReceiveBuffer : PrinterReceiveBuffer(options.baud);
  setsockopt(connection.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  connectionShrunk = stalled;
}

void PrinterSim::Impl::ApplyThresholds(const Faults& f) {
  if (PeerFd() < 0) return;
  if (f.xoffAfter && xoffSentFor != f.xoffAfter && total >= *f.xoffAfter) {
    xoffSentFor = f.xoffAfter;
    WriteToPeer(&kXoff, 1);
    events.Write(Event(events.Now(), "xoff"));
    xonDue = Clock::now() + f.xoffHold;
  }
  if (f.disconnectAfter && total >= *f.disconnectAfter && !hungUp) {
    if (tcp()) {
      HangUp();
    } else {
      // The simulator holds the slave open, so a pseudo-terminal cannot be hung up; it goes deaf.
      hungUp = true;
      events.Write(Event(events.Now(), "disconnect"));
    }
  }
  if (f.vanishAfter && total >= *f.vanishAfter && !vanished) Vanish();
  if (f.busyAfter && busyFor != f.busyAfter && total >= *f.busyAfter) {
    busyFor = f.busyAfter;
    busyUntil = Clock::now() + f.busyHold;
    events.Write(
        Event(events.Now(), "busy").Number("ms", static_cast<uint64_t>(f.busyHold.count())));
  }
}

void PrinterSim::Impl::SendDue(Clock::time_point now, const Faults& f) {
  if (busyUntil && *busyUntil <= now) {
    busyUntil.reset();
    events.Write(Event(events.Now(), "ready"));
  }
  if (xonDue && *xonDue <= now) {
    xonDue.reset();
    WriteToPeer(&kXon, 1);
    events.Write(Event(events.Now(), "xon"));
  }
  while (!replies.empty() && replies.front().due <= now) {
    std::vector<uint8_t> bytes = std::move(replies.front().bytes);
    replies.pop_front();
    if (f.silent) continue;
    if (f.garbleReplies) {
      for (uint8_t& byte : bytes) byte ^= 0x80;
    }
    if (f.oversizeReplies && bytes.size() < *f.oversizeReplies) {
      bytes.resize(*f.oversizeReplies, kReplyFiller);
    }
    WriteToPeer(bytes.data(), bytes.size());
    events.Write(Event(events.Now(), "reply").Text("hex", Hex(bytes.data(), bytes.size())));
  }
}

bool PrinterSim::Impl::WantsToRead(const Faults& f) const {
  for (const std::optional<size_t>& threshold : {f.disconnectAfter, f.stallAfter}) {
    if (threshold && total >= *threshold) return false;
  }
  return !f.stall && !busyUntil;
}

void PrinterSim::Impl::Accept(const Faults& f) {
  UniqueFd fd(accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!fd.valid()) return;
  // First of all, before the peer's data fills the printer-sized buffer.
  if (f.stall) {
    setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &kStalledReceiveBuffer,
               sizeof kStalledReceiveBuffer);
  }
  connectionShrunk = f.stall;
  size_t number = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    number = ++connections;
  }
  events.Write(Event(events.Now(), "connection").Number("number", number));
  connection = std::move(fd);
  decoder.Reset();
  matcher.Reset();
  // Once hung up for good, the printer takes no further connection either.
  if (f.drop || (f.disconnectAfter && total >= *f.disconnectAfter)) HangUp();
}

void PrinterSim::Impl::Read(const Faults& f) {
  size_t limit = pacer.paced()
                     ? std::min(std::max(kPacedChunk, pacer.batch()), pacer.Allowance(Clock::now()))
                     : kReadChunk;
  // Stop exactly at a threshold, so that the fault strikes after precisely that many bytes.
  for (const std::optional<size_t>& threshold :
       {f.xoffAfter, f.disconnectAfter, f.stallAfter, f.vanishAfter, f.busyAfter}) {
    if (threshold && total < *threshold) limit = std::min(limit, *threshold - total);
  }
  uint8_t buffer[kReadChunk];
  const ssize_t n = read(PeerFd(), buffer, limit);
  if (n > 0 && away) return;  // a restarting printer hears nothing
  if (n > 0) {
    pacer.Take(static_cast<size_t>(n));
    Publish(buffer, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
    if (tcp()) {
      HangUp();
    } else {
      hungUp = true;
    }
  }
}

void PrinterSim::Impl::HangUp() {
  connection.Reset();
  replies.clear();
  xonDue.reset();
  events.Write(Event(events.Now(), "disconnect"));
}

void PrinterSim::Impl::Vanish() {
  vanished = true;
  if (tcp()) {
    // The listener first, so that once the peer sees the hang-up no connection gets in.
    listener.Reset();
    HangUp();
  } else {
    // The node first, as with the listener: once the line is seen hung up, it is gone.
    if (!options.ptyLink.empty()) RemoveSymlinkTo(pty.path, options.ptyLink);
    replies.clear();
    xonDue.reset();
    pty.master.Reset();
    pty.slave.Reset();
  }
  events.Write(Event(events.Now(), "vanish"));
}

void PrinterSim::Impl::Publish(const uint8_t* data, size_t size) {
  total += size;
  if (record != nullptr) {
    (void)std::fwrite(data, 1, size, record);
    (void)std::fflush(record);
  }
  events.Write(Event(events.Now(), "bytes").Number("count", size));
  decoder.Feed(data, size);
  {
    std::lock_guard<std::mutex> lock(mutex);
    received.insert(received.end(), data, data + size);
    for (DecodedFrame& frame : newFrames) frames.push_back(std::move(frame));
  }
  newFrames.clear();
  changed.notify_all();
}

void PrinterSim::Impl::OnFrame(DecodedFrame frame) {
  Event event(events.Now(), "frame");
  event.Number("mode", frame.mode)
      .Number("length", frame.length)
      .Flag("checksum_ok", frame.checksumOk);
  // The printer hands this payload on to its wireless module instead of loading it itself.
  if (frame.mode == frame::kWirelessModuleMode) event.Flag("wireless_module", true);
  if (!options.payloadDir.empty()) {
    const std::string path = (std::filesystem::path(options.payloadDir) /
                              ("frame-" + std::to_string(++savedFrames) + ".bin"))
                                 .string();
    std::FILE* file = std::fopen(path.c_str(), "we");
    const bool saved = file != nullptr && std::fwrite(frame.payload.data(), 1, frame.payload.size(),
                                                      file) == frame.payload.size();
    if (file != nullptr && std::fclose(file) == 0 && saved) {
      event.Text("saved", path);
    } else {
      event.Text("save_error", SystemError(path));
    }
  }
  events.Write(event);
  if (IsFontMode(frame.mode)) {
    const FontArrival font = RecognizeFont(frame.payload, options.scrambleKey);
    Event arrival(events.Now(), "font");
    arrival.Number("family", static_cast<uint64_t>(font.family));
    if (!font.image.empty()) arrival.Text("image", font.image);
    arrival.Flag("scrambled", font.scrambled)
        .Number("slots", font.slots)
        .Number("differing_slots", font.differingSlots)
        .Flag("glyphs_match", font.family != 0 && font.differingSlots == 0);
    // Only when it is so, so that the event of every other arrival reads as it always has.
    if (font.otherKey) arrival.Flag("other_key", true);
    events.Write(arrival);
  }
  if (options.reboot && frame.checksumOk) rebootDue = true;
  newFrames.push_back(std::move(frame));
}

void PrinterSim::Impl::OnOtherBytes(const uint8_t* data, size_t size) {
  matcher.Feed(data, size, [this](const Exchange& exchange) {
    events.Write(Event(events.Now(), "command")
                     .Text("hex", Hex(exchange.command.data(), exchange.command.size())));
    if (!exchange.reply.empty()) {
      // Kept in the order they fall due, since a late reply may be overtaken by a prompt one.
      const Clock::time_point due = Clock::now() + options.profile.replyDelay + exchange.delay;
      const auto later = std::upper_bound(
          replies.begin(), replies.end(), due,
          [](Clock::time_point t, const PendingReply& pending) { return t < pending.due; });
      replies.insert(later, {due, exchange.reply});
    }
  });
}

void PrinterSim::Impl::WriteToPeer(const uint8_t* data, size_t size) {
  // Never blocks: a peer that does not read its replies must not wedge the serving thread, so
  // what does not fit is dropped, as a printer's full output buffer would.
  while (size > 0) {
    const ssize_t n = tcp() ? send(connection.get(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT)
                            : write(pty.master.get(), data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

PrinterSim::PrinterSim(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

PrinterSim::~PrinterSim() {
  Stop();
}

bool PrinterSim::Start(std::string* error) {
  std::string ignored;
  return impl_->Start(error != nullptr ? error : &ignored);
}

void PrinterSim::Stop() {
  impl_->Stop();
}

std::string PrinterSim::PtyPath() const {
  return impl_->ptyPath;
}

void PrinterSim::SetFaults(const Faults& faults) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->faults = faults;
    ++impl_->faultsVersion;
    // Under the lock, so that Stop cannot close the eventfd in between.
    if (impl_->started) {
      const uint64_t one = 1;
      (void)!write(impl_->wake.get(), &one, sizeof one);
    }
  }
}

std::vector<uint8_t> PrinterSim::Received() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->received;
}

std::vector<DecodedFrame> PrinterSim::Frames() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->frames;
}

size_t PrinterSim::Connections() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->connections;
}

bool PrinterSim::WaitForBytes(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->received.size() >= count; });
}

bool PrinterSim::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->frames.size() >= count; });
}

}  // namespace sim
