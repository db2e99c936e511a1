// Text through SDL2_ttf: the real font's metrics for the UI's layout, and textures of rendered
// lines, cached by text and pixel size (colour is applied when drawing, so one texture serves
// every colour of a line).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "desktop/gl.hpp"
#include "engine/ui_text.hpp"
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace vr::desktop {

/// The smallest share of its size a label is shrunk to so that it fits.
inline constexpr float kSmallestFit = 0.7f;

struct FittedText {
    float fontSize = 0;  // canvas units, as drawn
    std::vector<std::string> lines;
    bool fits = true;    // false: even at kSmallestFit a word is too wide or the lines too tall
};

/// A label as drawn in a rectangle of width x height canvas units: wrapped at spaces, and when
/// that is too tall or a word is wider than the rectangle, smaller by steps, down to
/// kSmallestFit of its size.
FittedText fitText(std::string_view text, float fontSize, float width, float height,
                   const FontMetrics& metrics);

/// One typeface, opened at each pixel size asked for. Needs TTF_Init before and must be
/// destroyed before TTF_Quit.
class Font final : public FontMetrics {
public:
    static constexpr int kMinPixels = 4, kMaxPixels = 256;

    /// nullptr (with `error` set) when the file cannot be opened as a font.
    static std::shared_ptr<Font> open(const std::filesystem::path& path, std::string& error);
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    float advance(char32_t glyph, float fontSize) const override;
    float lineHeight(float fontSize) const override;

    /// The face at a pixel size (clamped to kMinPixels..kMaxPixels), opened on first use.
    TTF_Font* at(int pixels);
    /// How wide one line of text is drawn at a pixel size, in pixels (hinting included, which
    /// the scaled advances leave out); 0 when the face cannot measure it.
    int drawnWidth(std::string_view line, int pixels);

private:
    explicit Font(std::filesystem::path path) : path_(std::move(path)) {}

    static constexpr int kMetricPixels = 64;  // the size advances are measured at
    std::filesystem::path path_;
    TTF_Font* metric_ = nullptr;
    float lineSkip_ = 1.2f;  // em
    std::array<float, 256> latin_{};  // em, the first 256 code points; < 0 unknown
    mutable std::unordered_map<char32_t, float> others_;
    std::map<int, TTF_Font*> sizes_;
};

/// Rendered single lines of text, white with coverage in alpha, packed on shared pages so
/// that a screen of labels draws in a call or two (a software rasteriser pays each call about
/// what ten thousand blended pixels cost). A line too wide for a page, or met when every page is
/// full, gets a texture of its own.
class TextTextures {
public:
    static constexpr std::uint64_t kKeepFrames = 120;
    static constexpr int kPageSize = 1024;  // texels a side
    static constexpr int kMaxPages = 3;

    struct Line {
        GLuint texture = 0;         // a page's or `own`
        float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
        int width = 0, height = 0;  // pixels
        std::uint64_t lastUsed = 0;
        int page = -1;              // -1: its own texture
        GlTexture own;
    };

    TextTextures(const Gl& gl, Font& font) : gl_(gl), font_(font) {}

    /// The rendered line, or nullptr for empty text or a line the font cannot render.
    const Line* get(std::string_view text, int pixels);
    void endFrame();
    std::size_t size() const { return lines_.size(); }
    std::size_t pages() const { return pages_.size(); }

private:
    struct Key {
        int pixels;
        std::string text;
    };
    struct KeyView {
        int pixels;
        std::string_view text;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const {
            return std::hash<std::string_view>{}(k.text) * 31u + static_cast<std::size_t>(k.pixels);
        }
        std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.pixels, k.text}); }
    };
    struct Equal {
        using is_transparent = void;
        static KeyView view(const Key& k) { return {k.pixels, k.text}; }
        static KeyView view(const KeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            return view(a).pixels == view(b).pixels && view(a).text == view(b).text;
        }
    };
    /// Shelves filled left to right, top to bottom; emptied when no line on it is left.
    struct Page {
        GlTexture texture;
        int x = 0, y = 0, shelf = 0;  // the free corner and the current shelf's height
        int lines = 0;
    };
    /// Where a w x h line goes: a page and its corner, or false when none has room.
    bool place(int w, int h, int& page, int& x, int& y);

    const Gl& gl_;
    Font& font_;
    std::unordered_map<Key, Line, Hash, Equal> lines_;
    std::vector<Page> pages_;
    std::uint64_t frame_ = 0;
};

}  // namespace vr::desktop
