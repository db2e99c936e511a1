// Whole runs for the app's tests: fresh folders, files, a command line with a script's header
// applied, and a run into a fresh data folder that returns its trace.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "app/script.hpp"
#include "tests/test_files.hpp"

namespace app::test_runs {

using test_files::readFile;
using test_files::writeFile;

inline std::filesystem::path freshDir(const std::string& name) {
    auto dir = std::filesystem::path(::testing::TempDir()) / ("record_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

/// A bad command line gives a headless run of no frames, never a window that stays open.
inline app::Options parse(const std::vector<std::string>& args) {
    auto parsed = app::parseWithScript(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    if (parsed.options) return *parsed.options;
    app::Options none;
    none.headless = true;
    none.frames = 0;
    return none;
}

/// Runs the game with these arguments (a script's header applied) into a fresh data folder;
/// returns the trace.
inline std::string run(const std::filesystem::path& dir, const std::string& name,
                       std::vector<std::string> args, const app::RunHooks& hooks = {}) {
    const auto data = dir / ("data_" + name), trace = dir / ("trace_" + name + ".jsonl");
    std::filesystem::create_directories(data);
    args.insert(args.end(), {"--data-dir", data.string(), "--trace", trace.string()});
    EXPECT_EQ(app::runGame(parse(args), hooks), 0) << name;
    return readFile(trace);
}

}  // namespace app::test_runs
