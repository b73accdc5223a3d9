// The outcome of a file operation as a value that its caller must look at:
// 0 when the operation went through, or the error number of its failure
// (the numbers and their texts are in platform/error.hpp). The end of a
// file is no failure; an operation that can meet it says so in its value.
//
// These are the file seam's members of the family of failures in
// base/status.hpp: they keep the program's error numbers, which its error
// trap and messages rely on, and a FileResult's value is reached only
// through value() or get(), which no failure passes.
#pragma once

#include <string>
#include <utility>

#include "base/status.hpp"

namespace zolm {

// The value of a read that stopped between two blocks of a file because an
// ending signal was noted (platform/interrupt.hpp): no failure of the file
// and none of the program's error numbers. Whoever gets it ends the
// program for the signal noted.
inline constexpr int kFileEndingSignal = -1;

// 0, or the error number of the failure.
struct [[nodiscard]] FileStatus {
    int error = 0;

    bool ok() const { return error == 0; }
};

// The operation's value, or the error number that kept it from one.
template <class T>
class [[nodiscard]] FileResult {
public:
    // A failure; made from a FileStatus that went through, it holds T's
    // empty value, so a success is returned as its value instead.
    FileResult(FileStatus failed) : error(failed.error) {}
    FileResult(T value) : value_(std::move(value)) {}

    int error = 0;

    bool ok() const { return error == 0; }

    // The value; only when ok(), else the program ends as for any
    // programming fault.
    const T& value() const& {
        if (!ok()) value_missing();
        return value_;
    }
    T& value() & {
        if (!ok()) value_missing();
        return value_;
    }
    T&& value() && {
        if (!ok()) value_missing();
        return std::move(value_);
    }

    // The value, or null for a failure: `if (const T* v = r.get())`.
    const T* get() const { return ok() ? &value_ : nullptr; }
    T* get() { return ok() ? &value_ : nullptr; }

private:
    [[noreturn]] void value_missing() const {
        status_value_missing(status_failed(error, "Fehlernummer " + std::to_string(error)));
    }

    T value_{};
};

}  // namespace zolm
