// Text measuring and line layout for UI labels. Glyph advances and line heights sit behind one
// interface, so the headless game lays text out with fixed metrics and the desktop front end
// with its real font; the same greedy word wrap serves both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vr {

class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    /// Horizontal advance of one glyph, in the units of fontSize.
    virtual float advance(char32_t glyph, float fontSize) const = 0;
    /// Distance from one line's top to the next one's, in the units of fontSize.
    virtual float lineHeight(float fontSize) const = 0;
};

/// Headless metrics: every glyph is 0.5 em wide and lines are 1.2 em apart.
class FixedFontMetrics final : public FontMetrics {
public:
    float advance(char32_t /*glyph*/, float fontSize) const override { return 0.5f * fontSize; }
    float lineHeight(float fontSize) const override { return 1.2f * fontSize; }
};

/// Decodes the UTF-8 code point at text[i] and moves i past it. On a malformed sequence returns
/// false and moves i past one byte.
bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& out);
void appendUtf8(std::string& out, char32_t codePoint);
std::size_t codePointCount(std::string_view text);
/// Drops the last code point (a malformed trailing byte counts as one).
void popCodePoint(std::string& text);

float textWidth(std::string_view text, float fontSize, const FontMetrics& metrics);

/// The lines of text as laid out within maxWidth (units of fontSize): a new line at every '\n',
/// and with wrap on, greedy word wrap at spaces; a word wider than a whole line is broken between
/// glyphs. Spaces where a line is broken are dropped. With wrap off or maxWidth <= 0 only '\n'
/// breaks lines. Empty text has no lines; an empty paragraph is one empty line.
std::vector<std::string> layoutLines(std::string_view text, float fontSize, float maxWidth, bool wrap,
                                     const FontMetrics& metrics);

}  // namespace vr
