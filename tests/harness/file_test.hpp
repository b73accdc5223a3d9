// A test with a fresh directory of its own, removed afterwards, and the
// values of the file channel's reads as a test looks at them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <system_error>

#include "files/file_result.hpp"
#include "harness/scratch_folder.hpp"

namespace zolm::test {

// The text of an item read; a failure or the end of the file fails the test.
inline std::string item_text(const FileResult<std::optional<std::string>>& read) {
    EXPECT_EQ(read.error, 0);
    const std::optional<std::string>* item = read.get();
    if (item == nullptr) return {};
    EXPECT_TRUE(item->has_value()) << "the file has ended";
    return item->value_or(std::string());
}

// True when a read found the end of the file; a failure fails the test.
inline bool item_at_end(const FileResult<std::optional<std::string>>& read) {
    EXPECT_EQ(read.error, 0);
    return read.ok() && !read.value().has_value();
}

class FileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no scratch folder"; }

    // The full name of `name` inside the test's directory.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Put `bytes` into the file `name` of the test's directory.
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // The bytes of the file `name` of the test's directory.
    std::string contents(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The names in the test's directory, hidden ones included.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.insert(entry.path().filename().string());
        return names;
    }

    ScratchFolder scratch_{ScratchFolder::Enter::no, "zolm-files"};
    const std::filesystem::path& dir_ = scratch_.path;
};

}  // namespace zolm::test
