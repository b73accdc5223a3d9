// A test with a fresh directory of its own, removed afterwards, and the
// error number a body raises.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

#include "platform/error.hpp"

namespace zolm::test {

// The error number that `body` raises, or 0 when it raises none.
inline int raised_by(const std::function<void()>& body) {
    try {
        body();
    } catch (const Error& e) {
        return e.number;
    }
    return 0;
}

class FileTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zolm-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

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

    std::filesystem::path dir_;
};

}  // namespace zolm::test
