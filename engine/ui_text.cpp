/*
 * Measures UTF-8 text and breaks it into lines. The text is split into paragraphs at '\n', and
 * each paragraph is read as pairs of a gap and a word that fill the current line until the next
 * pair no longer fits. A word too wide for a line of its own is broken glyph by glyph. Measuring
 * and breaking both step through decodeUtf8, which moves forward even on bad bytes, so their loops
 * end and their widths agree. No state is kept between calls.
 */
#include "engine/ui_text.hpp"

namespace vr {
namespace {

// Float sums of advances may land a hair above an exact fit.
constexpr float kFitSlack = 1e-3f;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Appends glyphs of word to the current line, breaking into new lines where a glyph would
// cross the limit; the last piece stays open in line.
void breakWord(std::string_view word, float fontSize, float limit, const FontMetrics& metrics,
               std::string& line, float& lineWidth, std::vector<std::string>& out) {
    for (std::size_t i = 0; i < word.size();) {
        std::size_t at = i;
        char32_t glyph = 0xFFFD;  // kept for a malformed byte
        decodeUtf8(word, i, glyph);
        float w = metrics.advance(glyph, fontSize);
        // An empty line takes its glyph even when that glyph alone is wider than the limit;
        // otherwise a narrow box would put out empty lines before it.
        if (lineWidth + w > limit && !line.empty()) {
            out.push_back(std::move(line));
            line.clear();
            lineWidth = 0;
        }
        // Copies the source bytes, not the decoded glyph, so a malformed byte stays in the text as
        // it was and is only measured as U+FFFD.
        line.append(word.substr(at, i - at));
        lineWidth += w;
    }
}

void wrapParagraph(std::string_view para, float fontSize, float limit, const FontMetrics& metrics,
                   std::vector<std::string>& out) {
    const std::size_t before = out.size();
    std::string line;
    float lineWidth = 0;
    bool hasWord = false;
    std::size_t i = 0;
    const std::size_t n = para.size();
    while (true) {
        std::size_t gapStart = i;
        while (i < n && para[i] == ' ') ++i;
        if (i == n) break;  // trailing spaces take no room
        std::string_view gap = para.substr(gapStart, i - gapStart);
        std::size_t wordStart = i;
        while (i < n && para[i] != ' ') ++i;
        std::string_view word = para.substr(wordStart, i - wordStart);
        float gapWidth = textWidth(gap, fontSize, metrics);
        float wordWidth = textWidth(word, fontSize, metrics);

        if (hasWord) {
            // With 5 units a glyph and a limit of 40, "abc defgh ij" first needs 15 + 5 + 25 = 45,
            // so "abc" is closed; then 25 + 5 + 10 = 40 fits and gives "defgh ij".
            if (lineWidth + gapWidth + wordWidth <= limit) {
                line.append(gap).append(word);
                lineWidth += gapWidth + wordWidth;
                continue;
            }
            out.push_back(std::move(line));
            line.clear();
            lineWidth = 0;
            gap = {};  // only a paragraph's leading spaces are kept
            gapWidth = 0;
        }
        hasWord = true;
        if (gapWidth + wordWidth <= limit) {
            line.append(gap).append(word);
            lineWidth = gapWidth + wordWidth;
        } else {
            line.append(gap);
            lineWidth = gapWidth;
            // The last piece stays open with its width in lineWidth, so the next word can still
            // join it.
            breakWord(word, fontSize, limit, metrics, line, lineWidth, out);
        }
    }
    // Puts out the line still open. A paragraph that is empty or all spaces gets here with an
    // empty line, which keeps its row in the layout.
    if (hasWord || out.size() == before) out.push_back(std::move(line));
}

}  // namespace

// Needs i < text.size(). On failure out is left untouched, which lets callers preset U+FFFD. For
// C3 A9 the lead byte gives length 2 and bits 3, and (3 << 6) | 0x29 makes U+00E9.
bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& out) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    int length = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return false;
    }
    static constexpr char32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t cp = b0 & kLeadMask[length];
    for (int k = 1; k < length; ++k) {
        auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if (!isContinuation(b)) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Refuses overlong forms (C0 80 would give 0, below the 0x80 a two-byte form must reach),
    // values past U+10FFFF and surrogates.
    if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += static_cast<std::size_t>(length);
    out = cp;
    return true;
}

// Does not check cp, so pass a valid code point. U+2026 takes the three-byte branch and becomes E2
// 80 A6.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    char32_t cp = 0;
    for (std::size_t i = 0; i < text.size(); ++count) decodeUtf8(text, i, cp);
    return count;
}

void popCodePoint(std::string& text) {
    if (text.empty()) return;
    std::size_t start = text.size() - 1;
    // Step back over continuation bytes to the lead byte, at most three of them.
    while (start > 0 && text.size() - start < 4 && isContinuation(static_cast<unsigned char>(text[start])))
        --start;
    std::size_t i = start;
    char32_t cp = 0;
    // The sequence must end exactly at the end of the text. For 'a' followed by a stray 0x80, the
    // decode from 'a' stops one byte short, so just the stray byte is dropped.
    if (decodeUtf8(text, i, cp) && i == text.size())
        text.resize(start);
    else
        text.pop_back();
}

float textWidth(std::string_view text, float fontSize, const FontMetrics& metrics) {
    float width = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t glyph = 0xFFFD;  // kept for a malformed byte
        decodeUtf8(text, i, glyph);
        width += metrics.advance(glyph, fontSize);
    }
    return width;
}

std::vector<std::string> layoutLines(std::string_view text, float fontSize, float maxWidth, bool wrap,
                                     const FontMetrics& metrics) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    const bool wrapping = wrap && maxWidth > 0;
    std::size_t start = 0;
    while (true) {
        std::size_t newline = text.find('\n', start);
        // After a final '\n', start equals text.size() and para is empty, so "a\n" gives two
        // lines, the second one empty.
        std::string_view para = text.substr(start, newline == std::string_view::npos ? newline : newline - start);
        if (wrapping)
            wrapParagraph(para, fontSize, maxWidth + kFitSlack, metrics, lines);
        else
            lines.emplace_back(para);
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    return lines;
}

}  // namespace vr
