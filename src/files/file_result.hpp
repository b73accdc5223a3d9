// The outcome of a file operation as a value that its caller must look at:
// 0 when the operation went through, or the error number of its failure
// (the numbers and their texts are in platform/error.hpp). The end of a
// file is no failure; an operation that can meet it says so in its value.
#pragma once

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
struct [[nodiscard]] FileResult {
    int error = 0;
    T value{};

    bool ok() const { return error == 0; }
};

}  // namespace zolm
