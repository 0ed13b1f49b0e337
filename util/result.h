// The one way the lower layers (link, printer, spooler, fonts) report an operation: the value it
// gives, or the failure that stopped it. The layers above turn a failure into the system's
// message; nothing below them shows anything.
#pragma once

#include <string>
#include <utility>
#include <variant>

// Why an operation failed. code: what kind of failure, for a caller that acts on the kind: each
// module has an enum class of its own, so that two modules' failures cannot be mistaken for each
// other. reason: the words a technician reads, with the device and the operating system's reason
// where there is one.
template <typename E>
struct Failure {
  E code{};
  std::string reason;
};
// Failure{LockError::kLockHeld, "…"} names its kind without spelling the type (a compiler without
// aggregate deduction needs the guide).
template <typename E, typename R>
Failure(E, R) -> Failure<E>;

template <typename T, typename E>
class [[nodiscard]] Result {
 public:
  using Error = E;
  Result(T value) : state_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Failure<E> failure)                     // NOLINT(google-explicit-constructor)
      : state_(std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // Only on success.
  const T& value() const { return std::get<0>(state_); }
  T& value() { return std::get<0>(state_); }
  // Only on failure.
  const Failure<E>& failure() const { return std::get<1>(state_); }

 private:
  std::variant<T, Failure<E>> state_;
};

// An operation that gives nothing but success or its failure.
template <typename E>
class [[nodiscard]] Result<void, E> {
 public:
  using Error = E;
  Result() = default;
  Result(Failure<E> failure)  // NOLINT(google-explicit-constructor)
      : failure_(std::move(failure)), ok_(false) {}

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }
  const Failure<E>& failure() const { return failure_; }

 private:
  Failure<E> failure_;
  bool ok_ = true;
};
