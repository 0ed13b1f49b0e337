// The one way the lower layers (link, printer, spooler, fonts) report an operation: the value it
// gives, or the failure that stopped it. The layers above turn a failure into the system's
// message; nothing below them shows anything.
#pragma once

#include <string>
#include <utility>
#include <variant>

// Why an operation failed. code: the operation's own number for a caller that acts on the kind of
// failure (each operation's header lists them; 0 where there is one kind). reason: the words a
// technician reads, with the device and the operating system's reason where there is one.
struct Failure {
  int code = 0;
  std::string reason;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::move(value)) {}            // NOLINT(google-explicit-constructor)
  Result(Failure failure) : state_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Only on success.
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  // Only on failure.
  const Failure& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure> state_;
};

// An operation that gives nothing but success or its failure.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure)
      : failure_(std::move(failure)), ok_(false) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Failure& failure() const { return failure_; }

 private:
  Failure failure_;
  bool ok_ = true;
};

using Status = Result<void>;
