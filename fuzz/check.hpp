// What every fuzz target needs besides the parser: a property check that stops the run with the
// failing input saved, and small text tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vr::fuzz {

/// Aborts (libFuzzer then writes the crashing input) when a property does not hold.
inline void require(bool holds, const char* what, std::string_view detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n  %.*s\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

/// An error for the player: some text, and a single line.
inline void requireErrorLine(std::string_view error) {
    require(!error.empty(), "the error is not empty");
    require(error.find('\n') == std::string_view::npos, "the error is one line", error);
}

}  // namespace vr::fuzz
