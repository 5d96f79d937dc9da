#pragma once

// Result-or-error for fallible platform work (files, SQLite, HTTP, parsing): nothing throws
// across the run loop.

#include <string>
#include <utility>
#include <variant>

namespace fm {

struct Error {
  std::string domain;  // "json", "file", "sqlite", "http", ...
  int code = 0;
  std::string message;  // a human-readable reason
  std::string description() const { return domain + " error " + std::to_string(code) + ": " + message; }
};

template <class T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const Error& error() const { return std::get<1>(v_); }
  T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, Error> v_;
};

// For operations with nothing to return.
struct Ok {};
using Status = Result<Ok>;

}  // namespace fm
