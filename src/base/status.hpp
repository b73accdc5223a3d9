// Failures as values: a Status says whether something went through and,
// when it did not, a code and a German reason (UTF-8) for the user's
// message; a StatusOr<T> is a T or the Status that kept it from one. The
// reason is made where the failure is known (where the errno value or the
// faulty field is at hand), so that whoever passes the status on only
// shows it, with a lead of its own ("kann nicht gelesen werden: ").
//
// Invariants: a Status is ok exactly when its code is 0; status_ok() gives
// it no reason, status_failed() a code that is not 0 with one. A StatusOr
// holds a value exactly when its status is ok, and its value is reached
// only through value() or get(), which no failure passes: value() of a
// failure ends the program as the programming fault it is, in every build.
//
// The file channel's results (files/file_result.hpp) keep the program's
// error numbers, which its error trap shows with their own texts
// (platform/error.hpp); they are of this family in that their value, too,
// is reached only past the check.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace zolm {

// Codes of failures that are no platform call's: these are negative, so
// that a status may also carry the errno value of a failed call as its code.
inline constexpr int kStatusMalformed = -2;  // input that is not in the form asked for
inline constexpr int kStatusRefused = -3;    // a request that the rules forbid

struct [[nodiscard]] Status {
    int code = 0;
    std::string reason;

    bool ok() const noexcept { return code == 0; }
};

// The status of a success.
inline Status status_ok() { return {}; }

// The status of a failure with `code` (not 0) and `reason` (not empty).
inline Status status_failed(int code, std::string reason) { return {code, std::move(reason)}; }

// Ends the program for a value read from a failure; never returns.
[[noreturn]] inline void status_value_missing(const Status& s) {
    std::fprintf(stderr, "zolm: value of a failed result read (%d: %s)\n", s.code,
                 s.reason.c_str());
    std::abort();
}

template <class T>
class [[nodiscard]] StatusOr {
public:
    StatusOr(T value) : value_(std::move(value)) {}
    // A failure; an ok status here is a programming fault, taken as one.
    StatusOr(Status failure) : status_(std::move(failure)) {
        if (status_.ok()) status_ = status_failed(kStatusMalformed, "kein Wert");
    }

    bool ok() const noexcept { return status_.ok(); }
    const Status& status() const noexcept { return status_; }

    // The value; only when ok().
    const T& value() const& {
        if (!ok()) status_value_missing(status_);
        return value_;
    }
    T& value() & {
        if (!ok()) status_value_missing(status_);
        return value_;
    }
    T&& value() && {
        if (!ok()) status_value_missing(status_);
        return std::move(value_);
    }

    // The value, or null for a failure: `if (const T* v = r.get())`.
    const T* get() const noexcept { return ok() ? &value_ : nullptr; }
    T* get() noexcept { return ok() ? &value_ : nullptr; }

private:
    Status status_;
    T value_{};
};

}  // namespace zolm
