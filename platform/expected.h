// A value, or what stands in its place when there is none: the one shape of
// the seam's answers (SystemResult, system_error.h) and of the programs'
// steps (Result, common/status.h), which name what stands in its place.
#pragma once

#include <optional>
#include <utility>

namespace zavi {

template <typename T, typename E>
class Expected {
  public:
    Expected(T value) : value_(std::move(value)) {}
    Expected(E unexpected) : unexpected_(std::move(unexpected)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only for one that is ok.
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

  protected:
    // Only for one that is not ok.
    const E& unexpected() const { return *unexpected_; }

  private:
    std::optional<T> value_;
    std::optional<E> unexpected_;
};

}  // namespace zavi
