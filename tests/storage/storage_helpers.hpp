// Fresh folders, planted files and captured output for the data folder's tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/test_files.hpp"

namespace storage_test {

namespace fs = std::filesystem;
using test_files::readFile;
using test_files::writeFile;

inline constexpr uid_t kNobody = 65534;

inline fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / ("storage_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline int modeOf(const fs::path& file) {
    struct stat info {};
    return ::lstat(file.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

/// What fd (1 or 2) received while body ran, and body's result.
template <typename Body>
std::pair<std::string, int> capture(int fd, Body body) {
    std::fflush(nullptr);
    // A name of its own: CTest runs other tests of this file beside it.
    std::string name = ::testing::TempDir() + "storage_captured_XXXXXX";
    const int out = ::mkstemp(name.data());
    const fs::path file = name;
    const int saved = ::dup(fd);
    ::dup2(out, fd);
    ::close(out);
    const int result = body();
    std::fflush(nullptr);
    ::dup2(saved, fd);
    ::close(saved);
    std::string text = readFile(file);
    fs::remove(file);
    return {std::move(text), result};
}

inline int countOf(const std::string& text, std::string_view fragment) {
    int n = 0;
    for (auto at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

}  // namespace storage_test
