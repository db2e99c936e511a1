// Whole headless runs in a test's own folder, and what they leave on disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "app/options.hpp"
#include "tests/test_files.hpp"

namespace hardening {

namespace fs = std::filesystem;

using test_files::readFile;
using test_files::writeFile;

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

/// Permission bits of a file, or -1 when it is missing.
inline int modeOf(const fs::path& p) {
    struct stat info {};
    return ::lstat(p.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

/// A fresh, empty folder named after the running test.
inline fs::path freshDir(const std::string& tag = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::path(::testing::TempDir()) / "vanride_hardening" /
                   (std::string(info->test_suite_name()) + "." + info->name() + tag);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct RunResult {
    int status = -1;
    std::string stderrText;
};

/// `vanride --headless <args>` in this process, standard error captured.
inline RunResult runHeadless(std::vector<std::string> args, const app::RunHooks& hooks = {}) {
    args.insert(args.begin(), "--headless");
    auto parsed = app::parseOptions(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    if (!parsed.options) return {};
    ::testing::internal::CaptureStderr();
    RunResult result;
    result.status = app::runGame(*parsed.options, hooks);
    result.stderrText = ::testing::internal::GetCapturedStderr();
    return result;
}

/// The error lines of a run's standard error.
inline std::vector<std::string> errorLines(const std::string& stderrText) {
    std::vector<std::string> out;
    for (auto& line : lines(stderrText))
        if (line.starts_with("error:")) out.push_back(line);
    return out;
}

}  // namespace hardening
