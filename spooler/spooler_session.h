// What the print queue moves ask of the system's spooler: one platform's calls each, in
// queues_cups.cpp and queues_win32.cpp. Which queues move, the notes, the tries and what a
// give-back achieved are print_queues.cpp's, the same on every platform.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "spooler/print_queues.h"
#include "spooler/spooler_library.h"

// A local queue as the spooler lists it.
struct LocalQueue {
  std::string name;
  std::string deviceUri;  // as MovedQueue::deviceUri
  bool stopped = false;
};

// One conversation with the spooler through a table of its functions.
class SpoolerSession {
 public:
  explicit SpoolerSession(const SpoolerLibrary& library);
  ~SpoolerSession();
  SpoolerSession(const SpoolerSession&) = delete;
  SpoolerSession& operator=(const SpoolerSession&) = delete;

  // Whether the spooler answers; NoAnswer says why not.
  bool Connect();
  // The local queues in the spooler's order, or nullopt when it did not answer.
  std::optional<std::vector<LocalQueue>> ListLocalQueues();
  // Stops queue, so that its jobs wait, and moves it to the parking device (PortDeviceUri of
  // "FILE:") unless it is held; false when the spooler refused, Refusal saying why.
  bool MoveAway(const MovedQueue& queue);
  // Gives queue, listed on device now, its own device back and starts it unless it was stopped
  // before; false when the spooler refused, Refusal saying why.
  bool GiveBack(const MovedQueue& queue, const std::string& device);

  // "no print spooler answers ...": why Connect or ListLocalQueues failed.
  std::string NoAnswer() const;
  // The spooler's words for the request it refused last.
  std::string Refusal() const;

 private:
  struct State;  // the platform's
  const SpoolerLibrary& library_;
  std::unique_ptr<State> state_;
};
