// The print queues taken from a port around a download, as requests to the print spooler: moved
// off a serial or parallel port, held (stopped, their device kept) for the USB printer. Nothing
// here keeps state between calls: the caller keeps the list of moved queues and hands it back, and
// each line a technician may want in a log goes to the caller's note sink.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "spooler/spooler_library.h"
#include "util/device_variables.h"
#include "util/result.h"

// A local queue moved off its port, with what it takes to give it back as it was.
struct MovedQueue {
  std::string name;
  std::string deviceUri;    // its own device: under CUPS its URI, options included; under Windows
                            // its port name ("COM3:", "USB001")
  bool wasStopped = false;  // it was stopped before it was moved, and stays so when given back
  bool held = false;        // only stopped, its device kept: a queue of the USB printer

  bool operator==(const MovedQueue&) const = default;
};

// Receives one line at a time, in the order things happened.
using SpoolerNote = std::function<void(const std::string&)>;

// Why the spooler did not do what was asked.
enum class SpoolerError {
  kNoSpoolerAnswers,  // nothing was asked of any queue; the reason says so
  kQueuesRefused,     // some queues were refused, each noted as it was
};

// The local queues whose device is winPort's ("COM3:", mapped by devices), in the spooler's order:
// at most capacity of them, and each one past that stays on its port with a note. For "USB:" they
// are the queues of the printer a USB link opens (FindUsbPrinter), to be held. Nothing is changed.
// Fails with kNoSpoolerAnswers when no spooler answers, or when the client library cannot be used
// (spooler is the library to use; tests pass one of their own, or one that failed to load).
Result<std::vector<MovedQueue>, SpoolerError> FindQueuesOnPort(
    const std::string& winPort, const DeviceVariables& devices, size_t capacity,
    const SpoolerNote& note, const SpoolerLibraryResult& spooler = SystemSpoolerLibrary());

// Stops each queue, so that its jobs wait, and moves it to "FILE:" (file:/dev/null under CUPS)
// unless it is held, with a note for each. Every queue is tried; kQueuesRefused when any was
// refused, kNoSpoolerAnswers when none could be.
Result<void, SpoolerError> MoveQueuesAway(
    std::span<const MovedQueue> queues, const SpoolerNote& note,
    const SpoolerLibraryResult& spooler = SystemSpoolerLibrary());

// How often a give-back asks a spooler that fails it, and how long it waits in between.
struct GiveBackTries {
  int attempts = 3;
  std::chrono::milliseconds pause{500};
};

// Why queue, which the spooler lists on device now, is not to be given back: "" when it may be.
using GiveBackRule = std::function<std::string(const MovedQueue& queue, const std::string& device)>;

// What a give-back achieved: every queue is in exactly one of the four lists. Names are shown as
// PrintableText.
struct QueuesGivenBack {
  std::vector<std::string> back;       // as they were before the move
  std::vector<std::string> leftAlone;  // "NAME (why)": changed by someone else meanwhile, or gone
  std::vector<std::string> refused;    // "NAME (why)": the rule would not give them back
  std::vector<MovedQueue> stillAway;   // the spooler refused them or did not answer, every time
  // How the last try ended: a failure exactly when stillAway is not empty, kNoSpoolerAnswers ("no
  // print spooler answers ...") or kQueuesRefused ("the spooler refused (...)").
  Result<void, SpoolerError> lastTry;

  bool complete() const { return stillAway.empty(); }
};

// Gives each queue back as it was: its own device again (a held queue kept it) and started again
// unless it was stopped before, with a note for each. A queue whose device is neither the file
// it was moved to nor its own was changed by someone else meanwhile and is left as it is, named
// in a note, as is a queue that no longer exists, and one that rule, when given, refuses. What the
// spooler refuses, or all when it does not answer, is asked again as tries says.
QueuesGivenBack GiveQueuesBack(std::span<const MovedQueue> queues, const SpoolerNote& note,
                               const GiveBackTries& tries = {},
                               const SpoolerLibraryResult& spooler = SystemSpoolerLibrary(),
                               const GiveBackRule& rule = {});
