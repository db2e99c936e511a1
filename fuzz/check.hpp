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

/// Nothing in it a terminal would obey: echoed text comes escaped.
inline void requireNoControlBytes(std::string_view error) {
    for (const char c : error) {
        const auto byte = static_cast<unsigned char>(c);
        require(byte >= 0x20 && byte != 0x7f, "the error echoes no control byte", error);
    }
}

}  // namespace vr::fuzz
