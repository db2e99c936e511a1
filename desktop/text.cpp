/*
 * Fits labels into rectangles, measures a typeface and keeps rendered lines as textures. Measuring
 * for layout scales advances taken at one reference size, while drawing opens a real face for each
 * pixel size. TextTextures::get looks a line up by text and size, and on a miss renders it with
 * SDL_ttf and packs it on a shared page or gives it its own texture. endFrame must run once a
 * frame, because its counter is the clock by which unused lines expire and pages become free
 * again.
 */
#include "desktop/text.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "desktop/textures.hpp"

namespace vr::desktop {

// Fitting ------------------------------------------------------------------------------------

FittedText fitText(std::string_view text, float fontSize, float width, float height,
                   const FontMetrics& metrics) {
    FittedText out;
    constexpr int kSteps = 6;  // 100 %, 94 %, ... down to kSmallestFit
    for (int step = 0; step <= kSteps; ++step) {
        // Each step takes 5 % of the original size off: 20 units are tried as 20, 19, 18 and so on
        // down to 14.
        const float size = fontSize * (1.0f - (1.0f - kSmallestFit) * static_cast<float>(step) / kSteps);
        out.fontSize = size;
        out.lines = layoutLines(text, size, width, true, metrics);
        bool fits = static_cast<float>(out.lines.size()) * metrics.lineHeight(size) <= height + 0.5f;
        // A word wider than the rectangle would be broken between its letters.
        for (std::size_t at = 0; fits && at < text.size();) {
            // find_first_of gives npos after the last word, which min turns into the text's end.
            // "ab cd" is measured as 0..2 and 3..5, then at is 6 and the loop stops.
            const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
            fits = textWidth(text.substr(at, end - at), size, metrics) <= width;
            at = end + 1;
        }
        // When no size fits, the result keeps the lines and font size of the smallest step, with
        // fits false.
        out.fits = fits;
        if (fits) break;
    }
    return out;
}

// Font ---------------------------------------------------------------------------------------

std::shared_ptr<Font> Font::open(const std::filesystem::path& path, std::string& error) {
    std::shared_ptr<Font> f(new Font(path));
    f->metric_ = TTF_OpenFont(path.c_str(), kMetricPixels);
    if (!f->metric_) {
        error = "cannot open font '" + path.string() + "': " + TTF_GetError();
        return nullptr;
    }
    TTF_SetFontHinting(f->metric_, TTF_HINTING_LIGHT);
    f->lineSkip_ = static_cast<float>(TTF_FontLineSkip(f->metric_)) / kMetricPixels;
    // Advances are stored as shares of the em, so one measurement serves every font size: 32
    // pixels at the 64 pixel reference is 0.5. A negative entry marks a glyph that could not be
    // measured.
    for (std::size_t c = 0; c < f->latin_.size(); ++c) {
        int advance = 0;
        bool ok = TTF_GlyphMetrics32(f->metric_, static_cast<Uint32>(c), nullptr, nullptr, nullptr,
                                     nullptr, &advance) == 0;
        f->latin_[c] = ok ? static_cast<float>(advance) / kMetricPixels : -1.0f;
    }
    return f;
}

Font::~Font() {
    for (auto& [pixels, face] : sizes_) TTF_CloseFont(face);
    if (metric_) TTF_CloseFont(metric_);
}

// Code points past the table are measured on first use and cached, failures included, so this
// const method still changes others_. An unmeasurable glyph counts as half an em, 10 units at size
// 20.
float Font::advance(char32_t glyph, float fontSize) const {
    float em = -1;
    if (glyph < latin_.size()) {
        em = latin_[glyph];
    } else if (auto it = others_.find(glyph); it != others_.end()) {
        em = it->second;
    } else {
        int advance = 0;
        if (TTF_GlyphMetrics32(metric_, static_cast<Uint32>(glyph), nullptr, nullptr, nullptr, nullptr,
                               &advance) == 0)
            em = static_cast<float>(advance) / kMetricPixels;
        others_.emplace(glyph, em);
    }
    return (em < 0 ? 0.5f : em) * fontSize;
}

float Font::lineHeight(float fontSize) const { return lineSkip_ * fontSize; }

TTF_Font* Font::at(int pixels) {
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    // The reference face never enters sizes_, so the destructor closes it only once.
    if (pixels == kMetricPixels) return metric_;
    auto it = sizes_.find(pixels);
    if (it != sizes_.end()) return it->second;
    TTF_Font* face = TTF_OpenFont(path_.c_str(), pixels);
    if (face) TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
    sizes_.emplace(pixels, face);  // a failure is remembered too, and not retried every frame
    return face;
}

int Font::drawnWidth(std::string_view line, int pixels) {
    TTF_Font* face = at(pixels);
    int width = 0, height = 0;
    if (!face || line.empty() || TTF_SizeUTF8(face, std::string(line).c_str(), &width, &height) != 0)
        return 0;
    return width;
}

// Text textures ------------------------------------------------------------------------------

bool TextTextures::place(int w, int h, int& page, int& x, int& y) {
    // A texel of clear space round each line keeps its neighbours out of its filtering.
    const int pw = w + 1, ph = h + 1;
    // A line that passes this test fits on an empty page, so the loop below ends at the latest
    // with a fresh page or at the page limit.
    if (pw > kPageSize || ph > kPageSize) return false;
    for (std::size_t i = 0;; ++i) {
        if (i == pages_.size()) {
            if (pages_.size() >= static_cast<std::size_t>(kMaxPages)) return false;
            Page fresh;
            fresh.texture = makeTexture(gl_);
            // Cleared, so filtering at a line's edge reads nothing.
            const std::vector<std::uint8_t> clear(static_cast<std::size_t>(kPageSize) * kPageSize * 4, 0);
            uploadRgba(gl_, fresh.texture.get(), kPageSize, kPageSize, clear.data());
            pages_.push_back(std::move(fresh));
        }
        Page& p = pages_[i];
        if (p.x + pw > kPageSize) {  // next shelf
            p.y += p.shelf;
            p.x = 0;
            p.shelf = 0;
        }
        if (p.y + ph > kPageSize) continue;
        page = static_cast<int>(i);
        x = p.x;
        y = p.y;
        p.x += pw;
        p.shelf = std::max(p.shelf, ph);
        ++p.lines;
        return true;
    }
}

const TextTextures::Line* TextTextures::get(std::string_view text, int pixels) {
    if (text.empty() || pixels <= 0) return nullptr;
    // Looking up by view spares a string copy on every hit. A stored line without a texture is an
    // earlier failure and gives nullptr without rendering again.
    auto it = lines_.find(KeyView{pixels, text});
    if (it != lines_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture ? &it->second : nullptr;
    }
    Line line;
    line.lastUsed = frame_;
    if (TTF_Font* face = font_.at(pixels)) {
        std::string copy(text);
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(face, copy.c_str(), SDL_Color{255, 255, 255, 255})) {
            // ABGR8888 words are the bytes R, G, B, A in memory: GL's RGBA.
            if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0)) {
                line.width = rgba->w;
                line.height = rgba->h;
                // SDL rows may be padded, so GL is told the real row length, converted from bytes
                // to texels of four bytes.
                gl_.pixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
                int page = -1, x = 0, y = 0;
                if (place(rgba->w, rgba->h, page, x, y)) {
                    const float size = static_cast<float>(kPageSize);
                    line.page = page;
                    // Only the GL name is copied, so the line stays valid when pages_ grows and
                    // moves its elements.
                    line.texture = pages_[static_cast<std::size_t>(page)].texture.get();
                    line.u0 = static_cast<float>(x) / size;
                    line.v0 = static_cast<float>(y) / size;
                    line.u1 = static_cast<float>(x + rgba->w) / size;
                    line.v1 = static_cast<float>(y + rgba->h) / size;
                    gl_.bindTexture(GL_TEXTURE_2D, line.texture);
                    gl_.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
                    gl_.texSubImage2D(GL_TEXTURE_2D, 0, x, y, rgba->w, rgba->h, GL_RGBA, GL_UNSIGNED_BYTE,
                                      rgba->pixels);
                } else {
                    line.own = makeTexture(gl_);
                    line.texture = line.own.get();
                    uploadRgba(gl_, line.texture, rgba->w, rgba->h, rgba->pixels);
                }
                // uploadRgba does not set the row length itself, so a value left here would skew
                // later uploads of other widths.
                gl_.pixelStorei(GL_UNPACK_ROW_LENGTH, 0);
                SDL_FreeSurface(rgba);
            }
            SDL_FreeSurface(s);
        }
    }
    // Failures are stored too, with texture 0. The map's elements keep their address when it
    // grows, so the returned pointer holds until endFrame drops the line.
    auto [pos, inserted] = lines_.emplace(Key{pixels, std::string(text)}, std::move(line));
    return pos->second.texture ? &pos->second : nullptr;
}

void TextTextures::endFrame() {
    ++frame_;
    if (frame_ % 30 != 0) return;
    // The sweep runs every 30 frames, so a line goes after 121 to 150 frames without use. One last
    // used in frame 10 survives the sweep at 120 (age 110) and goes at 150 (age 140).
    std::erase_if(lines_, [&](const auto& kv) {
        const Line& line = kv.second;
        if (frame_ - line.lastUsed <= kKeepFrames) return false;
        // This undoes the count made in place(). Space is not reclaimed line by line: a page is
        // refilled only once its last line has expired, so no line still in the cache is
        // overwritten.
        if (line.page >= 0) {
            Page& p = pages_[static_cast<std::size_t>(line.page)];
            if (--p.lines == 0) p.x = p.y = p.shelf = 0;  // every line on it gone: room again
        }
        return true;
    });
}

}  // namespace vr::desktop
