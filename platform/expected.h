// The one shape of every answer that may fail: a value (or, for an answer
// that makes nothing, success), or the reason in its place. The seam's
// answers carry the system's reason (SystemResult, SystemStatus, Opened:
// platform/system_error.h), the programs' steps their Failure (Result,
// Status: common/status.h); those names are this template with its reason.
#pragma once

#include <optional>
#include <utility>

namespace zavi {

template <typename T, typename E>
class [[nodiscard]] Expected {
  public:
    Expected(T value) : value_(std::move(value)) {}
    Expected(E error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only for one that is ok.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // The value, or `fallback` for one that is not ok.
    T value_or(T fallback) const { return ok() ? *value_ : std::move(fallback); }

    // Only for one that is not ok.
    const E& error() const { return *error_; }

    // True for one that is ok with that value.
    friend bool operator==(const Expected& result, const T& value) {
        return result.ok() && *result == value;
    }

  private:
    std::optional<T> value_;
    std::optional<E> error_;
};

// An answer that makes nothing: success, or the reason.
template <typename E>
class [[nodiscard]] Expected<void, E> {
  public:
    Expected() = default;  // success
    Expected(E error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only for one that is not ok.
    const E& error() const { return *error_; }

  private:
    std::optional<E> error_;
};

}  // namespace zavi
