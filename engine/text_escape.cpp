/*
 * Goes through the text once from front to back, either copying bytes or spelling them out. ASCII
 * is settled by a switch, while a byte of 0x80 or above goes to a strict UTF-8 check whose result
 * says how far to step. The quoted form cuts the raw text first and escapes it afterwards, so its
 * limit counts input bytes, not printed ones.
 */
#include "engine/text_escape.hpp"

#include <cstdint>
#include <cstdio>

namespace vr {
namespace {

void hexEscape(std::string& out, unsigned char byte) {
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    out += escape;
}

/// Length of the well-formed UTF-8 sequence starting at text[at], or 0 when it is broken.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    std::uint32_t code = 0;
    // 0xc0 and 0xc1 could only begin overlong two-byte forms, so they are refused here and the
    // overlong test below needs lengths 3 and 4 only.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3fu);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    // For example, e0 80 af decodes to 0x2f with length 3, which is below 0x800 and so refused.
    if (overlong || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
    return length;
}

}  // namespace

std::string escapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '\\': out += "\\\\"; break;
                case '\t': out += "\\t"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                default:
                    if (c < 0x20 || c == 0x7f)
                        hexEscape(out, c);
                    else
                        out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        const std::size_t length = sequenceLength(text, i);
        // U+0085 is c2 85 and comes out as \xc2\x85, while c2 a0 is past the C1 range and is
        // copied. Testing length first keeps text[i + 1] in range.
        const bool c1 = length == 2 && c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0;
        if (length == 0 || c1) {
            for (std::size_t k = 0; k < (c1 ? 2u : 1u); ++k)
                hexEscape(out, static_cast<unsigned char>(text[i + k]));
            // A broken sequence gives up one byte only, so good text right after it survives: e2
            // followed by "A" prints \xe2A.
            i += c1 ? 2 : 1;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string quoteText(std::string_view text, std::size_t maxBytes) {
    // The cut may split a multi-byte character, whose leading bytes then print as \xHH.
    const bool cut = text.size() > maxBytes;
    std::string out = "'" + escapeText(cut ? text.substr(0, maxBytes) : text) + "'";
    if (cut) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace vr
