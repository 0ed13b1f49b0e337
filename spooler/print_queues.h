// The print queues moved off a serial or parallel port around a download, as requests to the print
// spooler. Nothing here keeps state between calls: the caller keeps the list of moved queues and
// hands it back, and each line a technician may want in a log goes to the caller's note sink.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "spooler/cups_library.h"
#include "util/result.h"

// A local queue moved off its port, with what it takes to give it back as it was.
struct MovedQueue {
  std::string name;
  std::string deviceUri;    // its own device URI, options included
  bool wasStopped = false;  // it was stopped before it was moved, and stays so when given back
};

// Receives one line at a time, in the order things happened.
using SpoolerNote = std::function<void(const std::string&)>;

// Failure codes of the operations below.
inline constexpr int kNoSpoolerAnswers = 1;  // nothing was asked of any queue; the reason says so
inline constexpr int kQueuesRefused = 2;     // some queues were refused, each noted as it was

// The local queues whose device is winPort's ("COM3:"), in the spooler's order: at most capacity
// of them, and each one past that stays on its port with a note. Nothing is changed. Fails with
// kNoSpoolerAnswers when no spooler answers, or when the client library cannot be used (cups is
// the library to use; tests pass one that failed to load).
Result<std::vector<MovedQueue>> FindQueuesOnPort(
    const std::string& winPort, size_t capacity, const SpoolerNote& note,
    const Result<CupsLibrary>& cups = SystemCupsLibrary());

// Stops each queue, so that its jobs wait, and moves it to file:/dev/null, with a note for each.
// Every queue is tried; kQueuesRefused when any was refused, kNoSpoolerAnswers when none could be.
Status MoveQueuesAway(std::span<const MovedQueue> queues, const SpoolerNote& note,
                      const Result<CupsLibrary>& cups = SystemCupsLibrary());

// Gives each queue its own device back and starts it again unless it was stopped before, with a
// note for each. winPort ("COM3:") names the port in the reason of kNoSpoolerAnswers; the other
// results are MoveQueuesAway's.
Status GiveQueuesBack(std::span<const MovedQueue> queues, const std::string& winPort,
                      const SpoolerNote& note,
                      const Result<CupsLibrary>& cups = SystemCupsLibrary());
