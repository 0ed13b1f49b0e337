/*
 * Runs a simulated printer as a single poll loop on its own thread. Each pass of Serve copies the
 * faults, handles restarts, thresholds and due replies, then sleeps in ppoll until a descriptor or
 * the earliest deadline wakes it. Received bytes go from Read through Publish into the decoder,
 * whose callbacks collect frames and match commands; matched replies wait in a queue sorted by due
 * time. Callers' threads share only the state under the mutex and learn of new bytes through the
 * condition variable. Stop has to join the thread before it closes the descriptors that thread
 * polls.
 */
#include "sim/printer_sim.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "link/download_frame.h"
#include "sim/command_matcher.h"
#include "sim/endpoints.h"
#include "sim/event_log.h"
#include "sim/fault_state.h"
#include "sim/font_arrival.h"
#include "sim/frame_decoder.h"
#include "sim/line_pacer.h"
#include "sim/reboot_state.h"
#include "sim/recording.h"
#include "sim/transport.h"
#include "util/text.h"

namespace sim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kXoff = 0x13;
constexpr uint8_t kXon = 0x11;
// Also the size of Read's stack buffer, so it bounds what an unpaced read can take in one pass.
constexpr size_t kReadChunk = size_t{64} * 1024;
// Small enough that a paced line reads in steps of a few milliseconds even at high rates.
constexpr size_t kPacedChunk = 512;

// The bytes are kept as the profile gives them. ShapeReply sees them only when they are sent, so a
// fault set while a reply waits still applies to it.
struct PendingReply {
  Clock::time_point due;
  std::vector<uint8_t> bytes;
};

// Lowers until to other where that is sooner, with empty meaning no deadline: empty and 5 ms give
// 5 ms, 5 ms and empty stay 5 ms. If both are empty the result is empty, and Serve then waits
// without a timeout.
void EarliestOf(std::optional<Clock::time_point>& until, std::optional<Clock::time_point> other) {
  if (other && (!until || *other < *until)) until = other;
}

}  // namespace

struct PrinterSim::Impl {
  // Members are initialised in the order they are declared, not in the order of this list. The
  // options must stay first, since the others are built from them; recording must precede
  // transport, which takes its event log, and transport must precede pacer, which asks it for the
  // batch size.
  explicit Impl(Options o)
      : options(std::move(o)),
        faults(options.faults),
        transport(MakeTransport(options, recording.events())),
        state(options.faults),
        reboot(options.reboot),
        decoder([this](DecodedFrame f) { OnFrame(std::move(f)); },
                [this](const uint8_t* data, size_t size) { OnOtherBytes(data, size); }),
        matcher(ProfileExchanges(options.profile)),
        pacer(options.baud, transport->ReadBatch()) {}

  bool Start(std::string* error);
  void Stop();
  void CloseAll();

  void Serve();
  void KeepRebootInStep(Clock::time_point now);
  void ApplyThresholds();
  void SendDue(Clock::time_point now);
  void Accept();
  void Read();
  void PeerEnded(std::string_view how);
  void HangUp();
  void DropWhatIsOwed();
  void Disconnected(std::string_view how, std::optional<size_t> unread = std::nullopt);
  void PrinterClosed(size_t unread);
  void Vanish();
  void Publish(const uint8_t* data, size_t size);
  void OnFrame(DecodedFrame frame);
  void OnOtherBytes(const uint8_t* data, size_t size);
  EventLog& events() { return recording.events(); }

  const Options options;

  // Shared with the callers' threads.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  // The callers' copy. The serving thread works from what state took at the start of its pass, so
  // a change counts from the next pass on.
  Faults faults;
  uint64_t faultsVersion = 0;
  // Kept over connections and restarts and never cleared, so the counts given to WaitForBytes are
  // totals.
  std::vector<uint8_t> received;
  std::vector<DecodedFrame> frames;
  size_t connections = 0;

  bool started = false;  // guarded by mutex; the rest is set by Start before the thread runs
  UniqueFd wake;         // eventfd: SetFaults and Stop
  // Atomic because Stop sets it on a caller's thread while Serve reads it without the mutex.
  std::atomic<bool> stopping{false};
  std::thread thread;

  // The serving thread's own.
  Recording recording;
  std::unique_ptr<Transport> transport;
  FaultState state;
  RebootState reboot;
  FrameDecoder decoder;
  CommandMatcher matcher;
  LinePacer pacer;
  size_t total = 0;  // bytes received, as counted by the serving thread
  // Frames completed during one Feed. Publish moves them over under the same lock as their bytes,
  // so no caller sees a frame before the bytes that made it.
  std::vector<DecodedFrame> newFrames;
  // Sorted by due time, so that SendDue and the timeout in Serve need to look at the front only.
  std::deque<PendingReply> replies;
};

// The transport opens last, when the recording and the eventfd are ready for whatever a peer does.
// A failure after Check undoes the earlier steps through CloseAll.
bool PrinterSim::Impl::Start(std::string* error) {
  if (started) {
    *error = "the simulator has already been started";
    return false;
  }
  if (!transport->Check(error)) return false;
  bool ok = recording.Open(options, error);
  if (ok) {
    // Non-blocking, so that draining it can never hold up the serving thread.
    wake.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.valid()) {
      *error = SystemError("eventfd");
      ok = false;
    }
  }
  if (!ok || !transport->Open(faults.refuse, error)) {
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
  // Set before the eventfd is written. The other way round, Serve could drain the wake-up, find
  // the flag still false and go back to sleep while join waits for it.
  stopping = true;
  const uint64_t one = 1;
  (void)!write(wake.get(), &one, sizeof one);
  thread.join();
  {
    // Cleared under the mutex before CloseAll, so that a SetFaults on another thread either
    // finishes its write to the eventfd first or makes none.
    std::lock_guard<std::mutex> lock(mutex);
    started = false;
  }
  CloseAll();
}

void PrinterSim::Impl::CloseAll() {
  transport->Close();
  wake.Reset();
  recording.Close();
}

void PrinterSim::Impl::Serve() {
  while (true) {
    uint64_t version = 0;  // which SetFaults the faults come from
    {
      // Held for the copy only; the rest of the pass sees one consistent set of faults.
      std::lock_guard<std::mutex> lock(mutex);
      state.Take(faults);
      version = faultsVersion;
    }
    Clock::time_point now = Clock::now();
    KeepRebootInStep(now);
    // Asked on every pass, which is how a listener comes back once refuse is lifted. A printer
    // that is away or has vanished must not start listening again.
    if (!reboot.away() && !state.vanished()) {
      transport->KeepListening(!state.faults().refuse, version);
    }
    transport->SetStalled(state.Stalled(total));
    ApplyThresholds();
    SendDue(now);

    pollfd fds[3] = {};
    nfds_t count = 0;
    // The eventfd is always entry 0. The other two entries may be absent, so their places are
    // remembered by pointer.
    fds[count++] = {wake.get(), POLLIN, 0};
    pollfd* listening = nullptr;
    if (transport->ListenerFd() >= 0) {
      listening = &fds[count];
      fds[count++] = {transport->ListenerFd(), POLLIN, 0};
    }
    pollfd* peer = nullptr;
    std::optional<Clock::time_point> until;
    if (transport->Reading()) {
      // Even with no events wanted, poll reports POLLERR and POLLHUP, so a peer that goes away is
      // noticed while reading is stalled or paced.
      short wanted = 0;
      if (state.WantsToRead(total)) {
        // Waiting for a batch rather than a byte keeps a fast line from costing a wake-up a byte.
        if (pacer.Allowance(now) >= pacer.batch()) {
          wanted = POLLIN;
        } else {
          until = pacer.ReadyAt();
        }
      }
      peer = &fds[count];
      fds[count++] = {transport->ReadFd(), wanted, 0};
    }
    if (!replies.empty()) EarliestOf(until, replies.front().due);
    EarliestOf(until, state.NextDue());
    EarliestOf(until, reboot.backAt());

    timespec timeout{};
    if (until) {
      // A deadline already past must become zero, because ppoll rejects a negative timeout and the
      // loop would end. A wait of 1.25 s splits into tv_sec 1 and tv_nsec 250000000.
      const auto wait = std::max(Clock::duration::zero(), *until - now);
      timeout.tv_sec = static_cast<time_t>(wait / std::chrono::seconds(1));
      timeout.tv_nsec = static_cast<long>((wait % std::chrono::seconds(1)).count());
    }
    if (ppoll(fds, count, until ? &timeout : nullptr, nullptr) < 0 && errno != EINTR) break;

    if (fds[0].revents != 0) {
      // One read resets the counter, so several SetFaults calls between two passes cost one
      // wake-up. Left undrained, it would make every later ppoll return at once.
      uint64_t drained = 0;
      (void)!read(wake.get(), &drained, sizeof drained);
      if (stopping) break;
    }
    if (listening != nullptr && (listening->revents & POLLIN) != 0) Accept();
    if (peer != nullptr && peer->revents != 0) {
      // Input goes before a hang-up reported with it, so that bytes sent just before the end are
      // still read.
      if ((peer->revents & POLLIN) != 0) {
        Read();
      } else {
        // Reset or hung up while we were not reading.
        PeerEnded((peer->revents & POLLERR) != 0 ? "peer reset" : "peer closed");
      }
    }
  }
}

// Carries out both ends of a restart: leaving, which ends the connection and logs the event, and
// coming back, possibly under a new token.
void PrinterSim::Impl::KeepRebootInStep(Clock::time_point now) {
  if (reboot.Leaves(now)) {
    if (const std::optional<size_t> unread = transport->Leave()) PrinterClosed(*unread);
    // Needed although PrinterClosed does the same, since Leave may report no connection to close
    // while replies are still queued.
    DropWhatIsOwed();
    Event event(events().Now(), "reboot");
    if (reboot.plan().away) {
      event.Number("away_ms", static_cast<uint64_t>(reboot.plan().away->count()));
    }
    events().Write(event);
  }
  if (reboot.ComesBack(now)) {
    if (reboot.plan().token) {
      // The new firmware names itself in the model query's reply.
      PrinterProfile profile = options.profile;
      profile.modelReply = *reboot.plan().token;
      matcher = CommandMatcher(ProfileExchanges(profile));
    }
    // Half a frame or command from before the restart must not join up with the first bytes after
    // it.
    decoder.Reset();
    matcher.Reset();
    transport->Back();
  }
}

// Runs before each wait. Since Read stops at a threshold, a vanishAfter of 100 is met here with
// total at exactly 100, before any further byte is taken.
void PrinterSim::Impl::ApplyThresholds() {
  if (!transport->HasPeer()) return;
  if (state.XoffStrikes(total)) {
    transport->Write(&kXoff, 1);
    events().Write(Event(events().Now(), "xoff"));
  }
  if (state.HungUpForGood(total) && transport->Reading()) {
    if (const std::optional<size_t> unread = transport->HangUp()) {
      PrinterClosed(*unread);
    } else {
      // The simulator holds the slave open, so a pseudo-terminal cannot be hung up; it goes deaf.
      events().Write(Event(events().Now(), "disconnect"));
    }
  }
  if (state.VanishStrikes(total)) Vanish();
  if (state.BusyStrikes(total)) {
    events().Write(Event(events().Now(), "busy")
                       .Number("ms", static_cast<uint64_t>(state.faults().busyHold.count())));
  }
}

void PrinterSim::Impl::SendDue(Clock::time_point now) {
  if (state.BusyEnds(now)) events().Write(Event(events().Now(), "ready"));
  if (state.XonDue(now)) {
    transport->Write(&kXon, 1);
    events().Write(Event(events().Now(), "xon"));
  }
  while (!replies.empty() && replies.front().due <= now) {
    std::vector<uint8_t> bytes = std::move(replies.front().bytes);
    replies.pop_front();
    // A reply turned down here is dropped without a reply event, though its command event has been
    // written.
    if (!state.ShapeReply(bytes)) continue;
    transport->Write(bytes.data(), bytes.size());
    events().Write(Event(events().Now(), "reply").Text("hex", HexText(bytes)));
  }
}

void PrinterSim::Impl::Accept() {
  if (!transport->Accept(state.faults().stall)) return;
  size_t number = 0;
  {
    std::lock_guard<std::mutex> lock(mutex);
    number = ++connections;
  }
  events().Write(Event(events().Now(), "connection").Number("number", number));
  // A frame cut short by the last connection's end would otherwise swallow the start of this one.
  decoder.Reset();
  matcher.Reset();
  // Once hung up for good, the printer takes no further connection either.
  if (state.faults().drop || state.HungUpForGood(total)) HangUp();
}

void PrinterSim::Impl::Read() {
  // A paced read takes at most the larger of kPacedChunk and the batch, and never more than the
  // allowance: with a batch of 16 and an allowance of 300 the limit is min(512, 300), so 300.
  const size_t limit =
      pacer.paced() ? std::min(std::max(kPacedChunk, pacer.batch()), pacer.Allowance(Clock::now()))
                    : kReadChunk;
  uint8_t buffer[kReadChunk];
  // Stop exactly at a threshold, so that the fault strikes after precisely that many bytes.
  const ssize_t n = transport->Read(buffer, state.ReadLimit(total, limit));
  // The bytes are taken off the line but neither counted, recorded nor decoded, so total stands
  // still while the printer is away.
  if (n > 0 && reboot.away()) return;  // a restarting printer hears nothing
  if (n > 0) {
    pacer.Take(static_cast<size_t>(n));
    Publish(buffer, static_cast<size_t>(n));
  } else if (n == 0) {
    PeerEnded("peer closed");
  } else if (errno != EAGAIN && errno != EINTR) {
    PeerEnded(errno == ECONNRESET ? "peer reset" : "peer closed");
  }
}

// The peer has gone: the printer closes its side too. After the sender's orderly end everything
// was read, so that close is orderly as well.
void PrinterSim::Impl::PeerEnded(std::string_view how) {
  // The result only tells whether there was a connection to end; its unread count is ignored, as
  // the reason logged is the peer's.
  if (transport->HangUp()) Disconnected(how);
}

// The printer hangs up on its peer.
void PrinterSim::Impl::HangUp() {
  if (const std::optional<size_t> unread = transport->HangUp()) PrinterClosed(*unread);
}

// With disconnectAfter at 100 and 1000 bytes sent, up to 900 may lie unread, and the event then
// says "printer reset" with their count.
void PrinterSim::Impl::PrinterClosed(size_t unread) {
  if (unread == 0) {
    Disconnected("printer closed");
  } else {
    Disconnected("printer reset", unread);
  }
}

// Replies and a pending XON belong to the connection that caused them and must not reach the next
// one.
void PrinterSim::Impl::DropWhatIsOwed() {
  replies.clear();
  state.CancelXon();
}

void PrinterSim::Impl::Disconnected(std::string_view how, std::optional<size_t> unread) {
  DropWhatIsOwed();
  Event event(events().Now(), "disconnect");
  event.Text("end", how);
  if (unread) event.Number("unread", static_cast<uint64_t>(*unread));
  events().Write(event);
}

// Without a connection there is no disconnect event, but queued replies still have to go. The
// vanish event is written in both cases, after any disconnect.
void PrinterSim::Impl::Vanish() {
  if (const std::optional<size_t> unread = transport->Vanish()) {
    PrinterClosed(*unread);
  } else {
    DropWhatIsOwed();
  }
  events().Write(Event(events().Now(), "vanish"));
}

void PrinterSim::Impl::Publish(const uint8_t* data, size_t size) {
  total += size;
  recording.Received(data, size);
  // Decoding may write payload files and events, so it runs before the mutex is taken and does not
  // hold up the accessors.
  decoder.Feed(data, size);
  {
    std::lock_guard<std::mutex> lock(mutex);
    received.insert(received.end(), data, data + size);
    for (DecodedFrame& frame : newFrames) frames.push_back(std::move(frame));
  }
  newFrames.clear();
  changed.notify_all();
}

// Called by the decoder from within Publish, for frames with a bad checksum as well.
void PrinterSim::Impl::OnFrame(DecodedFrame frame) {
  Event event(events().Now(), "frame");
  event.Number("mode", frame.mode)
      .Number("length", frame.length)
      .Flag("checksum_ok", frame.checksumOk);
  // The printer hands this payload on to its wireless module instead of loading it itself.
  if (frame.mode == frame::kWirelessModuleMode) event.Flag("wireless_module", true);
  recording.SavePayload(frame.payload, event);
  events().Write(event);
  if (IsFontMode(frame.mode)) {
    const FontArrival font = RecognizeFont(frame.payload, options.scrambleKey);
    Event arrival(events().Now(), "font");
    arrival.Number("family", static_cast<uint64_t>(font.family));
    if (!font.image.empty()) arrival.Text("image", font.image);
    // A family of 0 means the font was not recognised, so glyphs_match is false then even with no
    // differing slots.
    arrival.Flag("scrambled", font.scrambled)
        .Number("slots", font.slots)
        .Number("differing_slots", font.differingSlots)
        .Flag("glyphs_match", font.family != 0 && font.differingSlots == 0);
    // Only when it is so, so that the event of every other arrival reads as it always has.
    if (font.otherKey) arrival.Flag("other_key", true);
    events().Write(arrival);
  }
  // A frame with a bad checksum restarts nothing. The leaving itself waits for KeepRebootInStep on
  // the next pass, when Publish has already handed this frame over.
  if (frame.checksumOk) reboot.Downloaded();
  newFrames.push_back(std::move(frame));
}

void PrinterSim::Impl::OnOtherBytes(const uint8_t* data, size_t size) {
  matcher.Feed(data, size, [this](const Exchange& exchange) {
    events().Write(Event(events().Now(), "command").Text("hex", HexText(exchange.command)));
    if (!exchange.reply.empty()) {
      // Kept in the order they fall due, since a late reply may be overtaken by a prompt one.
      const Clock::time_point due = Clock::now() + options.profile.replyDelay + exchange.delay;
      // Replies due at the same moment keep their order: with 20 and 50 ms queued, another due at
      // 20 goes between them.
      const auto later = std::upper_bound(
          replies.begin(), replies.end(), due,
          [](Clock::time_point t, const PendingReply& pending) { return t < pending.due; });
      replies.insert(later, {due, exchange.reply});
    }
  });
}

PrinterSim::PrinterSim(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// The thread must be joined first, since destroying a joinable std::thread terminates the program.
PrinterSim::~PrinterSim() {
  Stop();
}

bool PrinterSim::Start(std::string* error) {
  std::string ignored;
  // Impl writes its reason without a null check, so a caller who wants none gets a scratch string.
  return impl_->Start(error != nullptr ? error : &ignored);
}

void PrinterSim::Stop() {
  impl_->Stop();
}

std::string PrinterSim::PtyPath() const {
  return impl_->transport->PtyPath();
}

// Replaces the whole set rather than merging, so passing a default Faults lifts every fault. The
// eventfd write wakes the serving thread out of a wait that may have no deadline.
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
  // The condition is tested before waiting, so a count already reached returns true at once.
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->received.size() >= count; });
}

bool PrinterSim::WaitForFrames(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->frames.size() >= count; });
}

bool PrinterSim::WaitForLineHeld(std::chrono::milliseconds timeout) const {
  // The kernel stops the line without a word to the master's side: it is looked at until then.
  const Clock::time_point end = Clock::now() + timeout;
  // The line is looked at before the clock, so even a zero timeout gets one look.
  while (!impl_->transport->LineHeld()) {
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace sim
