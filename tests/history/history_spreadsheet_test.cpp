// The history opens in a spreadsheet without a field changed: Debian's
// LibreOffice, headless, reads a history of every task the program asks
// (both orders of every multiplication, every division, right and wrong,
// a practice round) with its detection of special numbers on, in several
// locales, and writes it back as CSV; every cell must come back as it was.
// "24:6" would come back as the time 24:06:00, "24/6" as a date. And a
// history kept as a spreadsheet and saved back as CSV without "save cell
// content as shown" is read as the same answers of the same runs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "drill/drill_state.hpp"
#include "drill/task_catalogue.hpp"
#include "harness/fault_file_layer.hpp"
#include "harness/file_test.hpp"
#include "history/history.hpp"
#include "history/history_read.hpp"

namespace zolm::test {
namespace {

// The full name of the program `name` on the PATH, or "".
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        folder += '/';
        folder += name;
        if (::access(folder.c_str(), X_OK) == 0) return folder;
    }
    return {};
}

// Run `argv` with its output on this test's log; its exit status or -1.
int run(const std::vector<std::string>& argv, const std::string& home) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The history lines of every catalogue task, as the program writes them.
std::string every_task() {
    std::string text = std::string(kHistoryHeader) + "\n";
    int nr = 0;
    for (const TaskSet& set : task_sets()) {
        if (set.key != '3' && set.key != '4') continue;  // M3, M4 and T3 hold every task
        const char kind = set.sub_menu == SubMenu::division ? 'T' : 'M';
        History h;
        history_start_run(&h, LocalTime{2026, 12, 23, 14, 5, 7, 0},
                          std::string(1, kind) + std::to_string(set.mode));
        HistoryEntry answer;
        std::string typed;
        for (int i = 0; i < set.count; ++i) {
            const CatalogueRecord& r = catalogue_record(set.first_record + i);
            const bool right = i % 3 != 0;
            typed = std::to_string(right ? r.answer : r.answer + 1);
            answer = {++nr, r.text, typed, right, static_cast<float>(i % 40) * 0.37F};
            text += history_line(h, answer);
        }
        h.set = "U";
        answer.right = true;
        text += history_line(h, answer);
    }
    return text;
}

// The cells of a CSV text separated by ";", line by line.
std::vector<std::vector<std::string>> cells(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string>& row = rows.emplace_back();
        std::istringstream fields(line);
        for (std::string field; std::getline(fields, field, ';');) row.push_back(field);
    }
    return rows;
}

// The answers of the history `bytes`, each as its fields, and how many
// lines were passed over.
struct ReadBack {
    std::vector<
        std::tuple<std::int64_t, char, int, std::uint32_t, int, int, int, bool, std::uint32_t>>
        answers;
    long skipped = 0;
};

ReadBack read_back(const std::string& bytes) {
    MemoryFiles memory;
    memory.put("h.csv", bytes);
    ReadBack r;
    const HistoryRead read = history_read_file(memory, "h.csv", [&r](const HistoryAnswer& a) {
        r.answers.emplace_back(a.run, a.set_kind, a.set_number, a.nr, static_cast<int>(a.operation),
                               a.first * 100 + a.second, a.typed, a.right, a.ms);
    });
    r.skipped =
        read.damaged.count + read.cut.count + read.stretches.count + (read.stop.ok() ? 0 : 1);
    return r;
}

class HistorySpreadsheet : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        soffice_ = on_path("soffice");
        if (soffice_.empty())
            GTEST_SKIP() << "LibreOffice (soffice) is not installed: apt-get install "
                            "libreoffice-calc-nogui (make test installs it)";
    }

    // Convert `file` of the test's folder to `to` into the folder `out`,
    // reading a CSV with `infilter` (none for another kind of file); the
    // converter's exit status.
    int convert(const std::string& file, const std::string& infilter, const std::string& to,
                const std::string& out) const {
        std::vector<std::string> argv = {
            soffice_, "-env:UserInstallation=file://" + path("profile"), "--headless"};
        if (!infilter.empty()) argv.push_back("--infilter=CSV:" + infilter);
        for (const std::string& a :
             {std::string("--convert-to"), to, std::string("--outdir"), path(out), path(file)})
            argv.push_back(a);
        return run(argv, dir_.string());
    }

    std::string soffice_;
};

TEST_F(HistorySpreadsheet, EveryCellComesBackUnchanged) {
    const std::string& soffice = soffice_;
    const std::string history = every_task();
    // The output takes the input's name with a small ".csv".
    put("verlauf.csv", history);
    const auto written = cells(history);
    ASSERT_EQ(written.size(), 1U + 64 + 36 + 64 + 3);
    // German, American and British English, French: each reads dates,
    // times and decimals its own way.
    for (const char* language : {"1031", "1033", "2057", "1036"}) {
        SCOPED_TRACE(language);
        const std::string out = path(std::string("out") + language);
        const std::string filter = std::string("59,34,76,1,,") + language;
        const int status =
            run({soffice, "-env:UserInstallation=file://" + path("profile"), "--headless",
                 "--infilter=CSV:" + filter + ",false,true", "--convert-to",
                 "csv:Text - txt - csv (StarCalc):" + filter + ",false,false,true", "--outdir", out,
                 path("verlauf.csv")},
                dir_.string());
        ASSERT_EQ(status, 0);
        const auto read = cells(contents(std::string("out") + language + "/verlauf.csv"));
        ASSERT_EQ(read.size(), written.size());
        for (std::size_t row = 0; row < written.size(); ++row)
            EXPECT_EQ(read[row], written[row]) << "line " << row + 1;
    }
}

// Kept as a spreadsheet (xlsx) and saved back as CSV with "save cell
// content as shown" unticked, Calc writes the run's start as a date and
// time with a blank for the T, and puts quotes around every number; saved
// straight back from the CSV it keeps the T but quotes the numbers all the
// same. Either way every answer is read as the program wrote it.
TEST_F(HistorySpreadsheet, SavedBackNotAsShownItIsTheSameHistory) {
    const std::string history = every_task();
    put("verlauf.csv", history);
    const ReadBack written = read_back(history);
    // Every task; the practice round's lines repeat a set's last answer,
    // which is not always right as they claim.
    ASSERT_EQ(written.answers.size() + static_cast<std::size_t>(written.skipped),
              64U + 36 + 64 + 3);
    for (const char* language : {"1031", "1033", "1036"}) {
        SCOPED_TRACE(language);
        const std::string filter = std::string("59,34,76,1,,") + language;
        const std::string not_as_shown =
            "csv:Text - txt - csv (StarCalc):" + filter + ",false,false,false";
        const std::string kept = std::string("kept") + language;
        ASSERT_EQ(convert("verlauf.csv", filter + ",false,true", "xlsx", kept), 0);
        const std::string back = std::string("back") + language;
        ASSERT_EQ(convert(kept + "/verlauf.xlsx", "", not_as_shown, back), 0);
        const std::string straight = std::string("straight") + language;
        ASSERT_EQ(convert("verlauf.csv", filter + ",false,true", not_as_shown, straight), 0);
        for (const std::string& file : {back + "/verlauf.csv", straight + "/verlauf.csv"}) {
            SCOPED_TRACE(file);
            const std::string bytes = contents(file);
            ASSERT_NE(bytes, history) << "the spreadsheet wrote it as it was";
            const ReadBack read = read_back(bytes);
            EXPECT_EQ(read.skipped, written.skipped);
            EXPECT_EQ(read.answers, written.answers);
        }
        EXPECT_NE(contents(back + "/verlauf.csv").find("\"2026-12-23 14:05:07\";M3;\"1\";"),
                  std::string::npos)
            << "the form this test is about";
    }
}

}  // namespace
}  // namespace zolm::test
