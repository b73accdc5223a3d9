// Failures as values: a status, a value or the status that kept it from
// one, and the file seam's result whose value no failure passes.
#include "base/status.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_result.hpp"

namespace zolm {
namespace {

TEST(Status, OkExactlyWhenItsCodeIsZero) {
    EXPECT_TRUE(status_ok().ok());
    EXPECT_EQ(status_ok().reason, "");
    struct Case {
        int code;
        const char* reason;
    };
    // One errno value and two codes of the status type's own go through the same checks, so a
    // failure need not come from the system.
    for (const Case& c : {Case{ENOSPC, "der Datenträger ist voll"},
                          Case{kStatusMalformed, "statt 7 Feldern stehen 6 in der Zeile"},
                          Case{kStatusRefused, "das ist eine der Eingaben"}}) {
        const Status s = status_failed(c.code, c.reason);
        EXPECT_FALSE(s.ok()) << c.reason;
        EXPECT_EQ(s.code, c.code);
        EXPECT_EQ(s.reason, c.reason);
    }
}

TEST(StatusOr, HoldsTheValueOrTheFailure) {
    StatusOr<std::vector<int>> got(std::vector<int>{3, 7});
    // ASSERT stops the test here, because value() on a failure would end the whole test program.
    ASSERT_TRUE(got.ok());
    ASSERT_NE(got.get(), nullptr);
    EXPECT_EQ(got.value(), (std::vector<int>{3, 7}));
    // Called on an rvalue, value() may give up the vector, so got is not read after this line.
    const std::vector<int> moved = std::move(got).value();
    EXPECT_EQ(moved.size(), 2U);

    const StatusOr<int> failed(status_failed(EACCES, "keine Berechtigung"));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.get(), nullptr);
    EXPECT_EQ(failed.status().code, EACCES);
    EXPECT_EQ(failed.status().reason, "keine Berechtigung");
}

TEST(StatusOr, AnOkStatusWithoutValueIsNoSuccess) {
    // ok() has to follow the presence of a value, not the status code alone: a caller who trusts
    // it goes on to read value().
    const StatusOr<int> wrong{status_ok()};
    EXPECT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.get(), nullptr);
}

TEST(StatusOrDeathTest, TheValueOfAFailureEndsTheProgram) {
    const StatusOr<int> failed(status_failed(ENOENT, "die Datei fehlt"));
    // The pattern is a regular expression matched against the dying child's error output, hence
    // the escaped brackets; the 2 is ENOENT.
    EXPECT_DEATH((void)failed.value(), "value of a failed result read \\(2: die Datei fehlt\\)");
}

TEST(FileResult, HoldsTheValueOrTheErrorNumber) {
    FileResult<std::optional<std::string>> item(std::optional<std::string>("eins"));
    ASSERT_TRUE(item.ok());
    EXPECT_EQ(item.error, 0);
    ASSERT_NE(item.get(), nullptr);
    // The payload is itself an optional; comparing it with the text also fails if it is empty.
    EXPECT_EQ(item.value(), "eins");

    for (const int number : {52, 53, 62, kFileEndingSignal}) {
        // FileStatus marks the number as an error; a bare int would also convert to the bool
        // payload.
        const FileResult<bool> failed(FileStatus{number});
        EXPECT_FALSE(failed.ok()) << number;
        EXPECT_EQ(failed.error, number);
        EXPECT_EQ(failed.get(), nullptr) << number;
    }
}

TEST(FileResultDeathTest, TheValueOfAFailureEndsTheProgram) {
    const FileResult<bool> failed(FileStatus{53});
    // The pattern ends after the number, so text following 53 is left unchecked.
    EXPECT_DEATH((void)failed.value(), "value of a failed result read \\(53");
}

}  // namespace
}  // namespace zolm
