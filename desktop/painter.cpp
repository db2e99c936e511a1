/*
 * Collects the interface's shapes as coloured triangles between begin() and end(), then draws them
 * in as few calls as their overlaps allow. The shape methods end in quad(), which applies the
 * current opacity and turn and starts a new run when the texture changes. flush() closes a run
 * with its bounding box, and end() regroups the runs by texture, uploads the vertices once and
 * draws. Discs and soft shadows share one sheet texture, so rounded boxes and their shadows can go
 * out together.
 */
#include "desktop/painter.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "desktop/shaders.hpp"
#include "engine/pictures.hpp"

namespace vr::desktop {

// Turns about the origin first, then shifts so that the pivot stays put: at 90 degrees (10, 0)
// goes to (0, 10), so the offset is (10, -10).
Turn Turn::about(Vec2 pivot, float degrees) {
    const float a = degrees * kDegToRad;
    Turn t{std::cos(a), std::sin(a), {}};
    const Vec2 turned = t.apply(pivot);
    t.offset = {pivot.x - turned.x, pivot.y - turned.y};
    return t;
}

// The inner turn applies first. The angles add by the sum formulas, and the inner offset goes
// through the whole outer turn, its offset included.
Turn Turn::operator*(const Turn& inner) const {
    Turn t{cos * inner.cos - sin * inner.sin, sin * inner.cos + cos * inner.sin, {}};
    t.offset = apply(inner.offset);
    return t;
}

namespace {

// Linear filtering blends neighbouring texels; without the gap the disc's edge would pick up the
// shadow's.
constexpr int kSheetGap = 2;  // clear texels between the sheet's squares
constexpr int kShadowLeft = kIconSize + kSheetGap;
constexpr int kSheetWidth = 2 * kIconSize + kSheetGap;

PictureRef makeSheet() {
    auto sheet = std::make_shared<Picture>();
    sheet->name = "ui_sheet";
    sheet->width = kSheetWidth;
    sheet->height = kIconSize;
    sheet->pixels.assign(static_cast<std::size_t>(kSheetWidth) * kIconSize, 0);
    const auto& disc = makeDisc()->pixelData();
    const auto& shadow = makeSoftShadow()->pixelData();
    for (std::size_t y = 0; y < kIconSize; ++y)
        for (std::size_t x = 0; x < kIconSize; ++x) {
            const std::size_t row = y * kSheetWidth;
            // A source with too few pixels leaves its square clear instead of being read past its
            // end.
            if (disc.size() >= kIconSize * kIconSize) sheet->pixels[row + x] = disc[y * kIconSize + x];
            if (shadow.size() >= kIconSize * kIconSize)
                sheet->pixels[row + kShadowLeft + x] = shadow[y * kIconSize + x];
        }
    return sheet;
}

/// What a linear fetch at the middle of the sheet's square at `left` texels gives: the four
/// texels round it, averaged.
UiColor sheetMiddle(const Picture& sheet, int left) {
    const auto& p = sheet.pixelData();
    float sum[4] = {};
    for (int y : {kIconSize / 2 - 1, kIconSize / 2})
        for (int x : {left + kIconSize / 2 - 1, left + kIconSize / 2}) {
            const std::uint32_t t = p[static_cast<std::size_t>(y) * kSheetWidth + static_cast<std::size_t>(x)];
            // Takes the four 8-bit channels from the lowest byte up, red first.
            for (int c = 0; c < 4; ++c) sum[c] += static_cast<float>(t >> (8 * c) & 0xFFu);
        }
    // Four texels of at most 255 add up to 1020, so this is the average scaled to 0..1.
    return {sum[0] / 1020, sum[1] / 1020, sum[2] / 1020, sum[3] / 1020};
}

UiColor times(UiColor a, UiColor b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// The two middle colours read sheet_, so sheet_ has to be declared before them in the class:
// members are initialised in order of declaration.
Painter::Painter(const Gl& gl, PictureTextures& textures)
    : gl_(gl), textures_(textures), sheet_(makeSheet()),
      discMiddle_(sheetMiddle(*sheet_, 0)), shadowMiddle_(sheetMiddle(*sheet_, kShadowLeft)) {}

bool Painter::init(std::string& error) {
    // Both programs come from one source and differ in TEXTURED alone. They share one vertex
    // layout, so end() can switch between them without touching the attributes.
    textured_ = GlProgram::build(gl_, "2d", shaders::kQuadVertex, shaders::kQuadFragment,
                                 {"position", "uv", "color"}, error, "#define TEXTURED 1\n");
    if (!textured_) return false;
    plain_ = GlProgram::build(gl_, "2d", shaders::kQuadVertex, shaders::kQuadFragment,
                              {"position", "uv", "color"}, error, "#define TEXTURED 0\n");
    if (!plain_) return false;
    vao_ = makeVertexArray(gl_);
    buffer_ = makeBuffer(gl_);
    gl_.bindVertexArray(vao_.get());
    // The buffer must be bound before the attribute pointers are set, since each pointer remembers
    // the buffer bound at that moment.
    gl_.bindBuffer(GL_ARRAY_BUFFER, buffer_.get());
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl_.enableVertexAttribArray(0);
    gl_.vertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
    gl_.enableVertexAttribArray(1);
    gl_.vertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
    gl_.enableVertexAttribArray(2);
    gl_.vertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, r)));
    gl_.bindVertexArray(0);
    return true;
}

void Painter::begin(int width, int height) {
    // A minimised window can have no size; 1 keeps the viewport and the "screen" uniform above
    // zero.
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
    drawCalls_ = 0;
    vertices_.clear();
    draws_.clear();
    texture_ = 0;
    turn_ = {};
    opacity_ = 1;
    gl_.viewport(0, 0, width_, height_);
    gl_.disable(GL_DEPTH_TEST);
    gl_.disable(GL_CULL_FACE);
    gl_.enable(GL_BLEND);
    // Alpha has its own factors so that the target's coverage only builds up: half-transparent
    // over opaque stays 1, where the colour factors would give 0.75.
    gl_.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const GlProgram* p : {&plain_, &textured_}) {
        gl_.useProgram(p->get());
        gl_.uniform2f(p->uniform("screen"), static_cast<float>(width_), static_cast<float>(height_));
    }
    // Sets the program in use, which is textured_ because the loop above ends with it; program_
    // below relies on the same order.
    gl_.uniform1i(textured_.uniform("picture"), 0);
    program_ = &textured_;
    gl_.activeTexture(GL_TEXTURE0);
}

void Painter::end() {
    // Closes the last run, which no texture change has ended.
    flush();
    groups_.clear();
    for (std::size_t i = 0; i < draws_.size(); ++i) {
        const Draw& d = draws_[i];
        // Back through the groups: join the first of the same texture, unless one in between
        // overlaps (then this run must stay on top of it).
        // Each run's own box counts, not the group's: runs spread over the screen would
        // otherwise seem to cover everything between them.
        Group* join = nullptr;
        for (auto g = groups_.rbegin(); g != groups_.rend(); ++g) {
            if (g->texture == d.texture) {
                join = &*g;
                break;
            }
            // The group's box is a cheap first test; the runs inside are looked at only when it
            // overlaps. Say A and C share a texture and B, between them, has another: C joins A if
            // it is clear of B, else it starts a third group on top.
            if (g->box.overlaps(d.box) &&
                std::any_of(g->draws.begin(), g->draws.end(), [&](std::size_t j) { return draws_[j].box.overlaps(d.box); }))
                break;
        }
        if (!join) join = &groups_.emplace_back(Group{d.texture, d.box, {}});
        join->box = {std::min(join->box.x0, d.box.x0), std::min(join->box.y0, d.box.y0),
                     std::max(join->box.x1, d.box.x1), std::max(join->box.y1, d.box.y1)};
        join->draws.push_back(i);
    }
    // Vertices are copied out group by group, so each group becomes one unbroken range for a
    // single draw call.
    ordered_.clear();
    for (const Group& g : groups_)
        for (std::size_t i : g.draws) {
            const auto from = vertices_.begin() + draws_[i].first;
            ordered_.insert(ordered_.end(), from, from + draws_[i].count);
        }
    if (!ordered_.empty()) {
        gl_.bindVertexArray(vao_.get());
        gl_.bindBuffer(GL_ARRAY_BUFFER, buffer_.get());
        const std::size_t bytes = ordered_.size() * sizeof(Vertex);
        // Fresh storage each frame: rewriting the old would wait for the last frame's draws.
        capacity_ = std::max(capacity_, bytes);
        // The capacity grows to the largest frame so far and does not shrink, so the allocation
        // settles at one size while only the bytes in use are uploaded.
        gl_.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
        gl_.bufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), ordered_.data());
        GLint first = 0;
        for (const Group& g : groups_) {
            GLsizei count = 0;
            for (std::size_t i : g.draws) count += draws_[i].count;
            // A white texture would change nothing, so such groups take the program that samples
            // none.
            const GlProgram* want = g.texture == textures_.white() ? &plain_ : &textured_;
            if (want != program_) {
                program_ = want;
                gl_.useProgram(program_->get());
            }
            gl_.bindTexture(GL_TEXTURE_2D, g.texture);
            // Relies on ordered_ having been filled in this same group order.
            gl_.drawArrays(GL_TRIANGLES, first, count);
            first += count;
            ++drawCalls_;
        }
        gl_.bindVertexArray(0);
    }
    vertices_.clear();
    draws_.clear();
    gl_.disable(GL_BLEND);
}

void Painter::flush() {
    const auto end = static_cast<GLint>(vertices_.size());
    // Runs lie end to end in vertices_, so a new one starts where the last stopped; with nothing
    // added since, no run is made.
    const GLint start = draws_.empty() ? 0 : draws_.back().first + draws_.back().count;
    if (end <= start) return;
    // Starts inside out so that the first vertex sets all four sides. The vertices are already
    // turned, so the box fits what appears on screen.
    Box box{1e30f, 1e30f, -1e30f, -1e30f};
    for (GLint v = start; v < end; ++v) {
        const Vertex& p = vertices_[static_cast<std::size_t>(v)];
        box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
    }
    draws_.push_back({start, end - start, texture_, box});
}

void Painter::quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, GLuint texture, UiColor color, float u0, float v0,
                   float u1, float v1) {
    color.a *= opacity_;
    // Comes before the texture test, so an invisible shape does not split the current run.
    if (color.a <= 0) return;
    if (texture != texture_) {
        // Must run while texture_ still names the old texture, because the run being closed is
        // stored with it.
        flush();
        texture_ = texture;
    }
    if (!turn_.identity()) {
        a = turn_.apply(a), b = turn_.apply(b), c = turn_.apply(c), d = turn_.apply(d);
    }
    // a top-left, b top-right, c bottom-right, d bottom-left
    const Vertex va{a.x, a.y, u0, v0, color.r, color.g, color.b, color.a};
    const Vertex vb{b.x, b.y, u1, v0, color.r, color.g, color.b, color.a};
    const Vertex vc{c.x, c.y, u1, v1, color.r, color.g, color.b, color.a};
    const Vertex vd{d.x, d.y, u0, v1, color.r, color.g, color.b, color.a};
    // Two triangles sharing the a-c diagonal; there is no index buffer, so two corners are
    // repeated.
    vertices_.insert(vertices_.end(), {va, vb, vc, va, vc, vd});
}

void Painter::rect(const UiRect& r, UiColor color) {
    if (r.width <= 0 || r.height <= 0) return;
    fill(r.x, r.y, r.x + r.width, r.y + r.height, 0, color);
}

void Painter::fill(float x0, float y0, float x1, float y1, int left, UiColor color) {
    // Large areas skip the texture and take the colour the sheet's middle would have given, so
    // both ways look the same. Small ones stay on the sheet, where they can share a run with the
    // corners round them.
    if ((x1 - x0) * (y1 - y0) >= kFillUntextured)
        return quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, textures_.white(),
                    times(color, left == 0 ? discMiddle_ : shadowMiddle_));
    // All four corners use this one point in the middle of the square, which makes the colour even
    // across the quad.
    const float u = (static_cast<float>(left) + kIconSize / 2.0f) / kSheetWidth;
    quad({x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, textures_.get(sheet_), color, u, 0.5f, u, 0.5f);
}

void Painter::picture(const UiRect& r, const PictureRef& picture, UiColor color) {
    if (r.width <= 0 || r.height <= 0) return;
    quad({r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height},
         textures_.get(picture), color);
}

void Painter::rotated(const UiRect& r, const PictureRef& picture, UiColor color, float degrees) {
    // This turn is about the picture's own centre; quad() applies the current turn_ on top of it.
    const float a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    const Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    // y grows downwards, so this turn is clockwise on screen.
    auto at = [&](float dx, float dy) { return Vec2{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c}; };
    const float hw = r.width / 2, hh = r.height / 2;
    quad(at(-hw, -hh), at(hw, -hh), at(hw, hh), at(-hw, hh), textures_.get(picture), color);
}

void Painter::outline(const UiRect& r, float t, UiColor color) {
    rect({r.x, r.y, r.width, t}, color);
    rect({r.x, r.y + r.height - t, r.width, t}, color);
    // The sides stop short of the top and bottom strips, so a translucent colour is not blended
    // twice at the corners: for a height of 50 and t = 2 they are 46 high. If nothing is left
    // between the strips, rect() drops them.
    rect({r.x, r.y + t, t, r.height - 2 * t}, color);
    rect({r.x + r.width - t, r.y + t, t, r.height - 2 * t}, color);
}

void Painter::nineSlice(const UiRect& r, float corner, int left, UiColor color, float hiddenY0, float hiddenY1) {
    const float xs[] = {r.x, r.x + corner, r.x + r.width - corner, r.x + r.width};
    const float ys[] = {r.y, r.y + corner, r.y + r.height - corner, r.y + r.height};
    const float w = kSheetWidth, l = static_cast<float>(left);
    // The middle column keeps to one texture position, so only the corners carry the curve and the
    // rest stretches freely. The outer edges sit half a texel in, which keeps filtering off the
    // neighbouring square.
    const float us[] = {(l + 0.5f) / w, (l + kIconSize / 2.0f) / w, (l + kIconSize / 2.0f) / w,
                        (l + kIconSize - 0.5f) / w};
    const float vs[] = {0, 0.5f, 0.5f, 1};
    const GLuint texture = textures_.get(sheet_);
    auto cell = [&](int i, float y0, float y1, float v0, float v1) {
        // Cells vanish when the corners meet or the hidden band covers them.
        if (xs[i + 1] <= xs[i] || y1 <= y0) return;
        // Only the centre cell has one colour throughout; the cells above and below it still fade
        // along v.
        if (i == 1 && v0 == 0.5f && v1 == 0.5f) return fill(xs[i], y0, xs[i + 1], y1, left, color);
        quad({xs[i], y0}, {xs[i + 1], y0}, {xs[i + 1], y1}, {xs[i], y1}, texture, color, us[i], v0, us[i + 1], v1);
    };
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && hiddenY1 > hiddenY0) {
                // Cut where the texture coordinate is what it would have been there, so only
                // what is drawn changes.
                const float y0 = ys[j], y1 = ys[j + 1];
                auto v = [&](float y) { return y1 > y0 ? vs[j] + (vs[j + 1] - vs[j]) * (y - y0) / (y1 - y0) : vs[j]; };
                // Clamping puts the band in terms of this row. For a row from 0 to 20, a band from
                // 5 to 40 gives cuts at 5 and 20: the piece above is drawn with v running from 0
                // to 0.125, and the piece below is empty.
                const float cut0 = std::clamp(hiddenY0, y0, y1), cut1 = std::clamp(hiddenY1, y0, y1);
                cell(i, y0, cut0, vs[j], v(cut0));
                cell(i, cut1, y1, v(cut1), vs[j + 1]);
                continue;
            }
            cell(i, ys[j], ys[j + 1], vs[j], vs[j + 1]);
        }
}

void Painter::roundedRect(const UiRect& r, float radius, UiColor color) {
    if (r.width <= 0 || r.height <= 0) return;
    // Corners can take at most half of either side: a 100 by 20 box asked for radius 30 gets 10
    // and ends in half circles.
    radius = std::min({radius, r.width / 2, r.height / 2});
    if (radius < 0.5f) return rect(r, color);
    nineSlice(r, radius, 0, color);
}

void Painter::softShadow(const UiRect& r, float radius, float blur, UiColor color, const UiRect* card) {
    if (r.width <= 0 || r.height <= 0 || blur <= 0) return;
    // The texture fades over kSoftShadowFade of its radius: corners that size make the fade
    // `blur` wide, and the outer rectangle reaches that far past the element.
    const UiRect outer{r.x - blur, r.y - blur, r.width + 2 * blur, r.height + 2 * blur};
    // Limited to half the outer rectangle, so opposite corners meet but do not cross.
    const float corner = std::min({std::max(blur / kSoftShadowFade, radius + blur),
                                   outer.width / 2, outer.height / 2});
    // Blending costs a software rasteriser more than anything else in the interface: the part of
    // the middle an opaque card covers is left out. The middle lies within the card's straight
    // middle column (its corners are at least the card's radius in), which the card fills
    // from top to bottom.
    float hidden0 = 0, hidden1 = 0;
    // A see-through card would show the missing part of the shadow, so nothing is cut while the
    // opacity is below 1. The caller passes `card` only when its own colour is opaque; that is not
    // checked here.
    if (card && opacity_ >= 1 && turn_.identity()) {
        const float cardRadius = std::min({radius, card->width / 2, card->height / 2});
        const float mx0 = outer.x + corner, mx1 = outer.x + outer.width - corner;
        // If the shadow's middle column reaches past the card's straight part, the cut would show
        // at the rounded corners, so the whole shadow is drawn.
        if (mx0 >= card->x + cardRadius && mx1 <= card->x + card->width - cardRadius) {
            hidden0 = card->y;
            hidden1 = card->y + card->height;
        }
    }
    nineSlice(outer, corner, kShadowLeft, color, hidden0, hidden1);
}

TextEnd Painter::lines(const std::vector<std::string>& lines, const UiRect& r, float pixelSize,
                       float lineHeight, TextAlignment alignment, UiColor color) {
    const int a = static_cast<int>(alignment);
    // The alignments count row by row, three to a row: 5 is column 2, row 1, which is
    // right-aligned at middle height.
    const int column = a % 3, row = a / 3;  // 0 left / top, 1 centre, 2 right / bottom
    // An empty block is one line high, so the caret of an empty field sits where text would.
    const float block = lineHeight * static_cast<float>(std::max<std::size_t>(lines.size(), 1));
    float top = r.y;
    if (row == 1) top = r.y + (r.height - block) / 2;
    if (row == 2) top = r.y + r.height - block;
    auto lineX = [&](float width) {
        return column == 0 ? r.x : column == 1 ? r.x + (r.width - width) / 2 : r.x + r.width - width;
    };
    // The answer when there are no lines or no text source: a caret at the aligned start of the
    // block.
    TextEnd end{{lineX(0), top}, lineHeight};
    if (!texts_) return end;
    const int pixels = static_cast<int>(std::lround(pixelSize));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float y = top + lineHeight * static_cast<float>(i);
        const auto* line = texts_->get(lines[i], pixels);
        const float w = line ? static_cast<float>(line->width) : 0.0f;
        // Whole pixels keep the glyph texels lined up with the screen's; at a fraction, filtering
        // would blur the text.
        const float x = std::round(lineX(w));
        // Set before the null test, so a line without a texture still moves the caret down to its
        // own row, with width 0.
        end = {{x + w, y}, lineHeight};
        if (!line) continue;
        const float h = static_cast<float>(line->height);
        const float ty = std::round(y + (lineHeight - h) / 2);
        quad({x, ty}, {x + w, ty}, {x + w, ty + h}, {x, ty + h}, line->texture, color, line->u0, line->v0,
             line->u1, line->v1);
    }
    return end;
}

TextEnd Painter::text(std::string_view text, const UiRect& r, float pixelSize, TextAlignment alignment,
                      UiColor color, bool wrap) {
    // Without a font nothing can be laid out, so the caret falls back to the box's top left
    // corner, one text size high.
    if (!font_) return {{r.x, r.y}, pixelSize};
    scratchLines_ = layoutLines(text, pixelSize, r.width, wrap, *font_);
    return lines(scratchLines_, r, pixelSize, font_->lineHeight(pixelSize), alignment, color);
}

}  // namespace vr::desktop
