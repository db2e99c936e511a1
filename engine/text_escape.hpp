// Text from outside (scripts, stored values, file names) made safe to print: nothing in it can
// move the cursor, recolour the terminal or start a line of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vr {

/// Backslash, tab, newline and carriage return as \\ \t \n \r; every other control byte (C0 and
/// DEL), every byte of broken UTF-8 and the C1 controls (U+0080 to U+009F, which some terminals
/// obey) as \xHH, one per byte. Everything else, other UTF-8 included, as it is.
std::string escapeText(std::string_view text);

/// escapeText in single quotes for an error line. Text over maxBytes is cut there and the
/// quote is followed by "... (N bytes)", N the whole length.
std::string quoteText(std::string_view text, std::size_t maxBytes = 80);

}  // namespace vr
