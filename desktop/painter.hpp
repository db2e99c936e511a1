// 2D drawing in window pixels (origin top-left): coloured and pictured rectangles, rotated
// pictures and text, batched into as few draw calls as the textures allow. Everything drawn
// between begin() and end() lands on top of what was there, in call order.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/gl.hpp"
#include "desktop/text.hpp"
#include "desktop/textures.hpp"
#include "engine/math.hpp"
#include "engine/ui.hpp"

namespace vr::desktop {

/// A turn of everything drawn about a point: p -> R(degrees) p + offset, y down, so a positive
/// angle turns clockwise on screen.
struct Turn {
    float cos = 1, sin = 0;
    Vec2 offset{};  // pixels

    /// Turned by `degrees` about `pivot` (pixels).
    static Turn about(Vec2 pivot, float degrees);
    /// This turn after `inner`: (this * inner)(p) = this(inner(p)).
    Turn operator*(const Turn& inner) const;
    Vec2 apply(Vec2 p) const { return {cos * p.x - sin * p.y + offset.x, sin * p.x + cos * p.y + offset.y}; }
    bool identity() const { return cos == 1 && sin == 0 && offset.x == 0 && offset.y == 0; }
};

/// Where a drawn block of text ended: the caret position after its last glyph.
struct TextEnd {
    Vec2 caret{};       // pixels: left edge and top of the last line
    float lineHeight = 0;  // pixels
};

class Painter {
public:
    Painter(const Gl& gl, PictureTextures& textures);
    bool init(std::string& error);
    /// The font to draw text with; without one text is skipped.
    void setFont(Font* font, TextTextures* texts) {
        font_ = font;
        texts_ = texts;
    }
    Font* font() const { return font_; }

    void begin(int width, int height);
    void end();

    void rect(const UiRect& r, UiColor color);
    void picture(const UiRect& r, const PictureRef& picture, UiColor color);
    /// A picture turned by `degrees` clockwise on screen about the rectangle's centre.
    void rotated(const UiRect& r, const PictureRef& picture, UiColor color, float degrees);
    /// Everything drawn from now on is turned by `turn` (identity: drawn as given). The
    /// returned TextEnd of lines() stays in unturned pixels.
    void setTurn(const Turn& turn) { turn_ = turn; }
    /// A frame of `thickness` pixels inside the rectangle.
    void outline(const UiRect& r, float thickness, UiColor color);
    /// A rectangle with its corners rounded by `radius` pixels (cut to half the shorter side).
    void roundedRect(const UiRect& r, float radius, UiColor color);
    /// A soft shadow of a rounded rectangle: dark under it, fading out over `blur` pixels
    /// beyond its edges. `card`, when given, is an opaque rounded rectangle (corner `radius`)
    /// drawn over the shadow next: the shadow's middle is not drawn where the card hides it.
    void softShadow(const UiRect& r, float radius, float blur, UiColor color, const UiRect* card = nullptr);
    /// Everything drawn from now on has its alpha multiplied by this (fades); 1 at begin().
    void setOpacity(float opacity) { opacity_ = std::clamp(opacity, 0.0f, 1.0f); }
    float opacity() const { return opacity_; }

    /// Lines already laid out, each on its own line `lineHeight` pixels apart, aligned in `r`.
    TextEnd lines(const std::vector<std::string>& lines, const UiRect& r, float pixelSize,
                  float lineHeight, TextAlignment alignment, UiColor color);
    /// Lays `text` out in `r` with the font (word wrap when `wrap`), then draws it.
    TextEnd text(std::string_view text, const UiRect& r, float pixelSize, TextAlignment alignment,
                 UiColor color, bool wrap = true);

    int drawCalls() const { return drawCalls_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, GLuint texture, UiColor color, float u0 = 0,
              float v0 = 0, float u1 = 1, float v1 = 1);
    /// A one-colour rectangle, in what the sheet's square at `left` texels shows at its middle.
    /// A large one is drawn untextured: the software rasteriser would fetch the texture for
    /// every pixel of it. A small one stays on the sheet, so it joins the cards' runs: a draw
    /// call of its own would cost more than the fetches.
    void fill(float x0, float y0, float x1, float y1, int left, UiColor color);
    static constexpr float kFillUntextured = 8192;  // square pixels
    /// Ends the current run of one texture (the next quad starts a new draw).
    void flush();
    /// `r` cut into corners of `corner` pixels, edges and middle, from the quarters, the middle
    /// row and column and the centre of the sheet's square at `left` texels (its edges sampled
    /// at their texel centres, as a texture of its own would be clamped).
    /// Rows hiddenY0..hiddenY1 of the middle column are left out (none when y1 <= y0).
    void nineSlice(const UiRect& r, float corner, int left, UiColor color, float hiddenY0 = 0, float hiddenY1 = 0);

    const Gl& gl_;
    PictureTextures& textures_;
    Font* font_ = nullptr;
    TextTextures* texts_ = nullptr;
    GlProgram textured_, plain_;
    const GlProgram* program_ = nullptr;  // in use
    GlVertexArray vao_;
    GlBuffer buffer_;
    std::size_t capacity_ = 0;
    // The whole frame's quads go up in one upload at end(). A run of one texture is drawn
    // together with an earlier run of the same texture when nothing drawn between them overlaps
    // it, so the picture is the same with far fewer calls (each costs a software rasteriser
    // about what some ten thousand blended pixels do).
    struct Box {
        float x0, y0, x1, y1;
        bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    struct Draw {
        GLint first;
        GLsizei count;
        GLuint texture;
        Box box;
    };
    struct Group {
        GLuint texture;
        Box box;
        std::vector<std::size_t> draws;
    };
    std::vector<Vertex> vertices_, ordered_;
    std::vector<Draw> draws_;
    std::vector<Group> groups_;
    std::vector<std::string> scratchLines_;
    GLuint texture_ = 0;
    Turn turn_{};
    float opacity_ = 1;
    // The disc and the soft shadow side by side in one picture, a gap between: rounded cards,
    // their shadows and plain rectangles (the disc's opaque middle) share one texture, so
    // their runs join across the screen. What the sheet shows at each middle, for fill().
    PictureRef sheet_;
    UiColor discMiddle_, shadowMiddle_;
    int width_ = 1, height_ = 1;
    int drawCalls_ = 0;
};

}  // namespace vr::desktop
