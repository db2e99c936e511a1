// Drawing works on signed distances in pixels: each shape is a function giving, for a pixel
// centre, how far outside the shape it lies (negative inside). A pixel is covered by
// clamp(0.5 - distance), which gives edges one pixel of smoothing without supersampling.
//
//   Canvas and shapes     - the drawing kit
//   Avatars, logos, flags - the profile sets
//   Skies, van, splash    - the world and splash pictures
//   Icons                 - coin, lock, tick, play, back, pause, settings; disc and shadow
#include "engine/pictures.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vr {

// Generates the program's pictures in code. The make functions choose a name, a size and a drawing
// routine and pass them to lazyPicture, which returns a shared Picture at once and keeps the
// routine for later. The first pixelData() call runs it on a fresh Canvas, layer over layer from
// back to front, then packs the float colours to 32-bit pixels. Shapes are closures returning
// signed distances, joined by min and max before they are painted. The name is the key of one
// process-wide, mutex-guarded cache, so a name must stand for a single drawing.
std::uint32_t packPixel(Color c) {
    auto byte = [](float v) {
        // The clamp comes first because a value beyond 0..1 would spill into the neighbouring
        // channels; 0.5 gives 127.5 and rounds to 128.
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // Red goes in the low byte, so opaque pure red packs to 0xff0000ff.
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | byte(c.a) << 24;
}

// Reads the bytes in the order packPixel writes them. The shift binds tighter than the mask:
// 0xff804020 splits into red 0x20, green 0x40, blue 0x80 and alpha 0xff.
Color unpackPixel(std::uint32_t p) {
    return Color::fromBytes(static_cast<int>(p & 0xff), static_cast<int>(p >> 8 & 0xff),
                            static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 24 & 0xff));
}

namespace {

// Canvas and shapes ----------------------------------------------------------------------------

class Canvas {
public:
    // Pixels start transparent, so whatever no shape covers keeps alpha 0. The product is taken in
    // int, so it has to fit one, and neither size may be negative.
    Canvas(int width, int height)
        : w_(width), h_(height), px_(static_cast<std::size_t>(width * height), Color{0, 0, 0, 0}) {}

    int width() const { return w_; }
    int height() const { return h_; }

    /// Paints `color` over whatever lies where `shape` (a distance function) is inside.
    template <class Shape>
    void paint(Color color, Shape&& shape) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_;) {
                // Sampling at the centre keeps edges on whole coordinates sharp: an edge at x = 0
                // lies 0.5 from the first centre, which gives that pixel full cover.
                float d = shape(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
                // With d = 3.2, x moves by int(2.7) + 1 = 3, since two pixels on the distance is
                // still at least 1.2. The cap at 4096 keeps the conversion to int in range. A
                // shape whose value changes by more than one per pixel would lose covered pixels
                // here.
                if (d >= 0.5f) {
                    // Distances never overstate, so the next pixels within d - 0.5 stay clear.
                    x += static_cast<int>(std::min(d, 4096.0f) - 0.5f) + 1;
                    continue;
                }
                // Cover is 0.5 for a centre right on the edge and reaches 1 from half a pixel
                // inside; the branch above has already removed values of zero or less.
                blend(px_[static_cast<std::size_t>(y * w_ + x)], color, std::min(0.5f - d, 1.0f));
                ++x;
            }
    }

    /// Sets every pixel to the colour of its centre.
    template <class PixelColor>
    void each(PixelColor&& pixelColor) {
        // Overwrites without blending, so the returned alpha is stored as it is and earlier paint
        // is lost.
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                px_[static_cast<std::size_t>(y * w_ + x)] =
                    pixelColor(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
    }

    /// Paints each row with a colour of its own.
    template <class RowColor>
    void rows(RowColor&& rowColor) {
        for (int y = 0; y < h_; ++y) {
            // Asked once per row and given the row index, not the centre at y + 0.5.
            Color c = rowColor(y);
            for (int x = 0; x < w_; ++x) px_[static_cast<std::size_t>(y * w_ + x)] = c;
        }
    }

    std::vector<std::uint32_t> packed() const {
        std::vector<std::uint32_t> out;
        out.reserve(px_.size());
        // Rounding to bytes happens only here, so stacked translucent layers don't gather rounding
        // errors.
        for (const Color& c : px_) out.push_back(packPixel(c));
        return out;
    }

private:
    // Source-over blending with straight alpha. Over an opaque pixel, alpha 0.5 at cover 0.5 mixes
    // in a quarter of src; over a transparent one the result is src's own colour with alpha 0.25,
    // with no dark fringe.
    static void blend(Color& dst, Color src, float cover) {
        float sa = src.a * cover;
        float da = dst.a * (1 - sa);
        float a = sa + da;
        // Both layers are transparent here, and the division below would be by zero.
        if (a <= 0) return;
        dst = {(src.r * sa + dst.r * da) / a, (src.g * sa + dst.g * da) / a,
               (src.b * sa + dst.b * da) / a, a};
    }

    int w_, h_;
    // Row by row from the top, pixel (x, y) at y * w_ + x, colours not multiplied by their alpha.
    std::vector<Color> px_;
};

float len(Vec2 v) { return v.length(); }

// The shape functions capture by value, so a shape stays valid after the call that made it and can
// be copied into others.
auto circle(Vec2 c, float r) {
    return [=](Vec2 p) { return len(p - c) - r; };
}
auto ellipse(Vec2 c, float rx, float ry) {  // approximate distance; fine for coverage
    return [=](Vec2 p) {
        // Scales the ellipse to a unit circle, then multiplies by the smaller radius so the result
        // never overstates, as paint requires. For radii 44 and 14, a point 44 pixels beyond the
        // long end yields 14.
        Vec2 q{(p.x - c.x) / rx, (p.y - c.y) / ry};
        return (len(q) - 1) * std::min(rx, ry);
    };
}
auto box(Vec2 c, Vec2 half, float radius = 0) {
    return [=](Vec2 p) {
        float qx = std::abs(p.x - c.x) - half.x + radius;
        float qy = std::abs(p.y - c.y) - half.y + radius;
        float outside = len({std::max(qx, 0.0f), std::max(qy, 0.0f)});
        // The first term measures points beyond the shrunken box, the second is negative only for
        // points within it; one of them is always zero.
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}
auto segment(Vec2 a, Vec2 b, float width) {
    return [=](Vec2 p) {
        Vec2 pa = p - a, ba = b - a;
        // h is the position of the nearest point between a and b. Holding it to 0..1 gives round
        // ends that reach width / 2 past each point. The points must differ, as their squared
        // distance is the divisor.
        float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
        return len(pa - ba * h) - width / 2;
    };
}
/// Points in order around a simple polygon, either direction.
auto polygon(std::vector<Vec2> v) {
    return [v = std::move(v)](Vec2 p) {
        float d2 = 1e30f;
        bool inside = false;
        // j trails i by one and starts at the last point, so the closing edge is covered without
        // repeating the first point in the list.
        for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
            Vec2 e = v[j] - v[i], w = p - v[i];
            float h = std::clamp((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y), 0.0f, 1.0f);
            Vec2 q = w - e * h;
            d2 = std::min(d2, q.x * q.x + q.y * q.y);
            // Counts the edges crossed to the right of p; an odd count means inside. The uneven
            // comparison counts a corner shared by two edges once and passes over level edges, so
            // the division below never meets a zero height.
            if ((v[i].y > p.y) != (v[j].y > p.y) &&
                p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                inside = !inside;
        }
        // Edges are compared by squared distance, so one root per point is enough.
        float d = std::sqrt(d2);
        return inside ? -d : d;
    };
}
// Outer and inner corners alternate, 180 / points degrees apart: five points make ten corners at
// 36 degrees. As y grows down, the default turn of -90 puts the first tip at the top.
auto star(Vec2 c, float outer, float inner, int points, float turnDeg = -90) {
    std::vector<Vec2> v;
    for (int i = 0; i < 2 * points; ++i) {
        float a = (turnDeg + 180.0f * static_cast<float>(i) / static_cast<float>(points)) * kDegToRad;
        float r = i % 2 ? inner : outer;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return polygon(std::move(v));
}
// r reaches to the corners, not the sides. Four sides at the default turn make a diamond; a turn
// of 0 puts a corner at the right.
auto regular(Vec2 c, float r, int sides, float turnDeg = -90) {
    std::vector<Vec2> v;
    for (int i = 0; i < sides; ++i) {
        float a = (turnDeg + 360.0f * static_cast<float>(i) / static_cast<float>(sides)) * kDegToRad;
        v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return polygon(std::move(v));
}
// The larger distance is negative only where both are. Max and min can understate the true
// distance but not overstate it, so paint may still skip ahead.
template <class A, class B>
auto both(A a, B b) {  // intersection
    return [=](Vec2 p) { return std::max(a(p), b(p)); };
}
template <class A, class B>
auto either(A a, B b) {  // union
    return [=](Vec2 p) { return std::min(a(p), b(p)); };
}
// Negating b turns it inside out: a = -3 with b = -1 gives 1, outside the result.
template <class A, class B>
auto without(A a, B b) {
    return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}
// The line is centred on the shape's edge, half its width on each side: a circle of radius 16
// outlined at 6 covers radii 13 to 19.
template <class A>
auto outline(A a, float width) {
    return [=](Vec2 p) { return std::abs(a(p)) - width / 2; };
}
auto above(float y) {  // the part of the picture above row y
    return [=](Vec2 p) { return p.y - y; };
}
auto below(float y) {
    return [=](Vec2 p) { return y - p.y; };
}
// Deep inside at every point, so paint covers the whole canvas; used as a background fill.
auto everywhere() {
    return [](Vec2) { return -1e6f; };
}

constexpr Color rgb(int r, int g, int b) { return Color::fromBytes(r, g, b); }
// Alpha is left alone, so darkening an opaque colour keeps it opaque.
constexpr Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// A negative request becomes an empty set, and a large one is cut to kMaxSetSize.
int clampSetSize(int n) { return std::clamp(n, 0, kMaxSetSize); }

// Avatars --------------------------------------------------------------------------------------
// Skin, hair and tile colours come from palettes of 5, 7 and 6 entries, indexed by the avatar's
// number modulo each size: as the sizes share no factor, no two of the first 210 avatars match.

constexpr Color kSkin[] = {rgb(255, 224, 189), rgb(241, 194, 155), rgb(224, 172, 105),
                           rgb(176, 120, 78), rgb(120, 78, 50)};
constexpr Color kHair[] = {rgb(30, 25, 25),   rgb(85, 55, 30),   rgb(135, 90, 45),
                           rgb(225, 190, 100), rgb(175, 70, 30), rgb(175, 175, 180),
                           rgb(60, 90, 170)};
constexpr Color kTile[] = {rgb(100, 170, 230), rgb(240, 150, 120), rgb(140, 200, 140),
                           rgb(200, 160, 230), rgb(250, 210, 100), rgb(120, 200, 210)};
constexpr Color kShirt[] = {rgb(40, 60, 120), rgb(170, 40, 50), rgb(40, 120, 70),
                            rgb(90, 90, 95)};
constexpr Color kEyes[] = {rgb(40, 30, 25), rgb(50, 90, 150), rgb(60, 110, 60)};

// Coordinates are laid out for a 64 by 64 tile. i must not be negative, since the remainders index
// the palettes directly.
void drawAvatar(Canvas& c, int i) {
    Color skin = kSkin[i % 5], hair = kHair[i % 7];
    auto tile = box({32, 32}, {32, 32}, 10);
    c.paint(kTile[i % 6], tile);
    int style = i % 4;
    if (style == 1) c.paint(hair, box({32, 36}, {19, 19}, 12));  // long hair behind the head
    // The ellipse is centred below the tile, so only its top, from y = 54, shows as shoulders; the
    // intersection keeps the shirt out of the tile's rounded corners.
    c.paint(kShirt[i % 4], both(ellipse({32, 76}, 27, 22), tile));
    c.paint(shade(skin, 0.85f), box({32, 50}, {6, 6}));
    c.paint(skin, circle({32, 30}, 16));
    // Slightly larger than the head and one pixel higher, so hair stands 2.5 pixels above the
    // skin; the cut at row 24 leaves the face free.
    auto cap = both(circle({32, 29}, 17.5f), above(24));
    switch (style) {
        case 0: c.paint(hair, cap); break;
        case 1: c.paint(hair, cap); break;
        case 2: {  // spikes
            std::vector<Vec2> v{{14, 26}};
            // Seven points from x = 15 to 49; the odd ones rise to y = 10, which makes three
            // spikes. The base at y = 26 is trimmed off by the cut at 25.
            for (int k = 0; k <= 6; ++k) {
                float x = 15 + 34.0f * static_cast<float>(k) / 6;
                v.push_back({x, k % 2 ? 10.0f : 16.0f});
            }
            v.push_back({50, 26});
            c.paint(hair, both(either(cap, polygon(v)), above(25)));
            break;
        }
        default:  // bun on top
            c.paint(hair, either(cap, circle({32, 11}, 6)));
            break;
    }
    // Moves on only when skin, hair and tile have run through all 210 combinations, which keeps
    // the first 630 avatars distinct.
    Color eye = kEyes[(i / 210) % 3];
    for (float x : {26.0f, 38.0f}) {
        c.paint(kWhite, circle({x, 31}, 3.2f));
        c.paint(eye, circle({x, 31.3f}, 1.8f));
    }
    // Only the part of the ring below y = 37 is kept, which leaves a smile.
    c.paint(rgb(150, 60, 60), both(outline(circle({32, 33}, 7), 1.6f), below(37)));
}

// Logos ----------------------------------------------------------------------------------------
// Shape, emblem colour and tile colour from 8, 7 and 5 choices: unique for the first 280.

constexpr Color kLogoTile[] = {rgb(25, 35, 70), rgb(20, 60, 45), rgb(80, 25, 35),
                               rgb(40, 40, 48), rgb(55, 30, 80)};
constexpr Color kLogoInk[] = {rgb(250, 200, 50),  rgb(245, 130, 40), rgb(80, 210, 230),
                              rgb(150, 230, 80),  rgb(240, 110, 170), rgb(245, 245, 245),
                              rgb(230, 60, 50)};

void drawLogo(Canvas& c, int i) {
    Color tile = kLogoTile[i % 5], ink = kLogoInk[i % 7];
    c.paint(tile, box({32, 32}, {30, 30}, 12));
    const Vec2 m{32, 32};
    switch (i % 8) {
        // Holes are painted in the tile colour, not cut out, so they must lie wholly over the
        // tile.
        case 0: c.paint(ink, circle(m, 18)); c.paint(tile, circle(m, 7)); break;
        case 1: c.paint(ink, outline(circle(m, 16), 6)); break;
        case 2: c.paint(ink, regular(m, 21, 4)); break;
        case 3: c.paint(ink, star(m, 22, 9, 5)); break;
        // This triangle reaches 21 above its centre but 10.5 below, so the lowered centre balances
        // it better: it spans y 14 to 45.5.
        case 4: c.paint(ink, regular({32, 35}, 21, 3)); break;
        case 5: c.paint(ink, regular(m, 20, 6, 0)); c.paint(tile, regular(m, 9, 6, 0)); break;
        case 6:  // shield
            c.paint(ink, polygon({{14, 12}, {50, 12}, {50, 32}, {32, 54}, {14, 32}}));
            c.paint(tile, box({32, 28}, {3, 10}));
            break;
        default:  // bolt
            c.paint(ink, polygon({{36, 8}, {18, 36}, {30, 36}, {26, 56}, {46, 26}, {34, 26}}));
            break;
    }
}

// Flags ----------------------------------------------------------------------------------------
// Twelve designs, each with three palette colours; later rounds shift every colour one palette
// step, so a design never repeats in the first 96.

constexpr Color kFlagInk[] = {rgb(200, 30, 45),  rgb(245, 245, 245), rgb(30, 60, 150),
                              rgb(20, 130, 70),  rgb(250, 205, 40),  rgb(25, 25, 25),
                              rgb(240, 130, 30), rgb(100, 170, 225)};
constexpr int kFlagDesigns = 12;
// Indices into kFlagInk, in the order background, second, third. The three in a row differ, and a
// shared shift keeps them different.
constexpr int kFlagColors[kFlagDesigns][3] = {
    {7, 1, 3}, {2, 4, 0}, {3, 4, 1}, {3, 4, 1}, {7, 4, 5}, {0, 4, 1},
    {3, 4, 0}, {2, 4, 5}, {3, 1, 0}, {4, 3, 5}, {4, 2, 5}, {2, 4, 1},
};

void drawFlag(Canvas& c, int i) {
    const int design = i % kFlagDesigns, round = i / kFlagDesigns;
    // Flag 12 is design 0 in round 1: {7, 1, 3} becomes {0, 2, 4}, the 7 wrapping round to 0.
    auto ink = [&](int k) { return kFlagInk[(kFlagColors[design][k] + round) % 8]; };
    const Color a = ink(0), b = ink(1), cc = ink(2);
    const float w = kFlagWidth, h = kFlagHeight;
    auto band = [](float x0, float y0, float x1, float y1) {
        return box({(x0 + x1) / 2, (y0 + y1) / 2}, {(x1 - x0) / 2, (y1 - y0) / 2});
    };
    // The first colour fills the flag, so each design adds only the other two; designs 3, 5 and 7
    // leave the third unused.
    c.paint(a, everywhere());
    switch (design) {
        // The second band runs to the far edge and the third covers its end, so no seam of
        // background shows between them.
        case 0: c.paint(b, band(w / 3, 0, w, h)); c.paint(cc, band(2 * w / 3, 0, w, h)); break;
        case 1: c.paint(b, band(0, h / 3, w, h)); c.paint(cc, band(0, 2 * h / 3, w, h)); break;
        case 2:  // off-centre cross with a narrower one inside
            c.paint(b, either(band(34, 0, 54, h), band(0, 22, w, 42)));
            c.paint(cc, either(band(40, 0, 48, h), band(0, 28, w, 36)));
            break;
        case 3: c.paint(b, circle({w / 2, h / 2}, 19)); break;
        case 4: c.paint(b, band(0, h / 2, w, h)); c.paint(cc, circle({w / 2, h / 2}, 10)); break;
        case 5:
            c.paint(b, either(segment({0, 0}, {w, h}, 12), segment({0, h}, {w, 0}, 12)));
            break;
        case 6:
            c.paint(b, band(0, h / 2, w, h));
            c.paint(cc, polygon({{0, 0}, {48, h / 2}, {0, h}}));
            break;
        case 7: c.paint(b, either(band(54, 0, 74, h), band(0, 22, w, 42))); break;
        case 8:  // stripes and a canton
            // Paints the second and fourth fifths; the canton is three fifths high, so it ends on
            // a stripe's edge.
            for (int s = 1; s < 5; s += 2) c.paint(b, band(0, h * s / 5, w, h * (s + 1) / 5));
            c.paint(cc, band(0, 0, 52, h * 3 / 5));
            break;
        case 9:
            c.paint(b, polygon({{w, 0}, {w, h}, {0, h}}));
            c.paint(cc, segment({0, h}, {w, 0}, 14));
            break;
        case 10: c.paint(b, band(0, h / 2, w, h)); c.paint(cc, band(0, 0, 36, h)); break;
        default:
            // The outline straddles the canvas edge, so only 8 of its 16 pixels show as a border.
            c.paint(b, outline(band(0, 0, w, h), 16));
            c.paint(cc, star({w / 2, h / 2}, 17, 7, 5));
            break;
    }
}

/// The picture of this name, made once per process: its size at once, its pixels the first
/// time a renderer asks (Picture::pixelData), drawn on a canvas of that size.
PictureRef lazyPicture(std::string name, int width, int height, std::function<void(Canvas&)> draw) {
    // The lock guards lookup and creation only. Drawing runs later, from pixelData(), so a slow
    // picture doesn't hold up requests for others.
    static std::mutex mutex;
    static std::map<std::string, PictureRef, std::less<>> made;
    std::lock_guard lock(mutex);
    // The key is a copy, which leaves name intact to be moved into the picture below. When the
    // name is already present, this call's size and draw are ignored.
    auto [it, fresh] = made.try_emplace(name);
    if (fresh) {
        auto p = std::make_shared<Picture>();
        p->name = std::move(name);
        p->width = width;
        p->height = height;
        // The closure owns the size and draw because it runs after this call has returned.
        p->drawn = std::make_shared<const MadeOnce<std::vector<std::uint32_t>>>(
            [width, height, draw = std::move(draw)] {
                Canvas c(width, height);
                draw(c);
                return c.packed();
            });
        it->second = std::move(p);
    }
    // The shared pointer is copied before the lock is released.
    return it->second;
}

PictureRef makeAvatar(int i) {
    return lazyPicture("avatar" + std::to_string(i), kAvatarSize, kAvatarSize,
                       [i](Canvas& c) { drawAvatar(c, i); });
}
PictureRef makeLogo(int i) {
    return lazyPicture("logo" + std::to_string(i), kLogoSize, kLogoSize,
                       [i](Canvas& c) { drawLogo(c, i); });
}
PictureRef makeFlag(int i) {
    return lazyPicture("flag" + std::to_string(i), kFlagWidth, kFlagHeight,
                       [i](Canvas& c) { drawFlag(c, i); });
}

// Numbering starts at 0, so a larger set begins with the same shared pictures as a smaller one.
template <class Make>
std::vector<PictureRef> makeSet(int n, Make make) {
    std::vector<PictureRef> out;
    for (int i = 0, count = clampSetSize(n); i < count; ++i) out.push_back(make(i));
    return out;
}

const char* skyName(SkyKind kind) {
    switch (kind) {
        case SkyKind::Clear: return "sky_clear";
        case SkyKind::Rain: return "sky_rain";
        case SkyKind::Evening: return "sky_evening";
    }
    return "sky";
}

}  // namespace

std::vector<PictureRef> makeAvatars(int n) { return makeSet(n, makeAvatar); }
std::vector<PictureRef> makeLogos(int n) { return makeSet(n, makeLogo); }
std::vector<PictureRef> makeFlags(int n) { return makeSet(n, makeFlag); }

// Skies, van, splash -----------------------------------------------------------------------------

SkyColors skyColors(SkyKind kind) {
    // Clear leaves the switch to share the final return, so a value outside the enumerators gets
    // the clear colours too.
    switch (kind) {
        case SkyKind::Rain: return {rgb(70, 75, 85), rgb(140, 145, 150), rgb(80, 82, 85)};
        case SkyKind::Evening: return {rgb(45, 50, 110), rgb(250, 160, 90), rgb(90, 65, 70)};
        case SkyKind::Clear: break;
    }
    return {rgb(60, 120, 210), rgb(185, 215, 245), rgb(120, 125, 130)};
}

namespace {

void drawSky(Canvas& c, SkyKind kind) {
    SkyColors s = skyColors(kind);
    // Half of the last row's index, so t runs from exactly 0 in the top row to 2 in the bottom
    // one, with the horizon at 1.
    const float half = static_cast<float>(kSkySize - 1) / 2;
    c.rows([&](int y) {
        // Halfway down to the horizon the blend is 0.5^1.5 = 0.35, still mostly top colour;
        // halfway below it is 0.5^0.7 = 0.62, already mostly bottom colour.
        float t = static_cast<float>(y) / half;
        // Eased so the horizon band is wide and the zenith colour holds near the top.
        return t <= 1 ? lerp(s.top, s.horizon, std::pow(t, 1.5f))
                      : lerp(s.horizon, s.bottom, std::pow(t - 1, 0.7f));
    });
}

}  // namespace

PictureRef makeSky(SkyKind kind) {
    return lazyPicture(skyName(kind), kSkySize, kSkySize, [kind](Canvas& c) { drawSky(c, kind); });
}

// Picture and material both take their colours from skyColors, so a change there reaches both.
MaterialRef makeSkyMaterial(SkyKind kind) {
    SkyColors s = skyColors(kind);
    MaterialRef m = makeMaterial(skyName(kind), kWhite, makeSky(kind));
    m->skyTop = s.top;
    m->skyHorizon = s.horizon;
    m->skyBottom = s.bottom;
    return m;
}

namespace {

void drawVan(Canvas& c, Color body, Color stripe) {
    c.paint(body, everywhere());
    c.paint(shade(body, 0.7f), box({64, 58}, {64, 6}));
    c.paint(stripe, box({64, 39}, {64, 3}));
    for (int k = 0; k < 4; ++k) {
        // Window centres at 17, 48, 79 and 110, each 26 wide, which leaves 5 pixels of body
        // between them.
        float x = 17 + 31.0f * static_cast<float>(k);
        c.paint(rgb(40, 55, 70), box({x, 18}, {13, 10}, 3));
        c.paint(Color{1, 1, 1, 0.25f}, segment({x - 9, 24}, {x + 3, 11}, 2));
    }
}

void drawGameLogo(Canvas& c) {
    c.rows([](int y) { return lerp(rgb(40, 90, 180), rgb(150, 200, 240), y / 63.0f); });
    c.paint(rgb(255, 215, 80), circle({104, 15}, 9));
    c.paint(rgb(80, 150, 80), ellipse({30, 50}, 44, 14));
    c.paint(rgb(70, 70, 75), box({64, 56}, {64, 8}));
    for (int k = 0; k < 8; ++k)
        c.paint(kWhite, box({8 + 16.0f * static_cast<float>(k), 56}, {4, 1}));
    const Color paint = rgb(250, 200, 40);
    c.paint(paint, box({58, 36}, {32, 11}, 5));
    // Starts inside the body's right edge at x = 90, so the body's rounded corners leave no gap at
    // the join.
    c.paint(paint, polygon({{86, 26}, {98, 36}, {98, 47}, {86, 47}}));  // sloped nose
    for (int k = 0; k < 3; ++k)
        c.paint(rgb(40, 55, 70), box({38 + 16.0f * static_cast<float>(k), 32}, {6, 4}, 1.5f));
    c.paint(rgb(40, 55, 70), polygon({{84, 28}, {92, 35}, {84, 35}}));
    // Wheels come after body and road, since they overlap both.
    for (float x : {40.0f, 80.0f}) {
        c.paint(rgb(20, 20, 20), circle({x, 48}, 6.5f));
        c.paint(rgb(170, 170, 170), circle({x, 48}, 2.5f));
    }
}

// Icons ------------------------------------------------------------------------------------------

void drawCoinIcon(Canvas& c) {
    c.paint(rgb(190, 140, 20), circle({32, 32}, 28));
    c.paint(rgb(250, 200, 50), circle({32, 32}, 24));
    c.paint(rgb(215, 160, 30), outline(circle({32, 32}, 17), 2.5f));
    c.paint(rgb(215, 160, 30), box({32, 32}, {3, 9}, 1));
    c.paint(Color{1, 1, 1, 0.5f}, ellipse({22, 19}, 6, 3.5f));
}

void drawLockIcon(Canvas& c) {
    // The shackle is cut at y = 36, and the lock's body, painted next from y = 30, hides the cut
    // ends.
    c.paint(rgb(170, 175, 185), both(outline(box({32, 26}, {12, 16}, 12), 6), above(36)));
    c.paint(rgb(230, 180, 40), box({32, 44}, {19, 14}, 4));
    c.paint(rgb(60, 45, 20), either(circle({32, 41}, 4), box({32, 47}, {1.8f, 5})));
}

void drawTickIcon(Canvas& c) {
    // Both strokes are painted as one union, so smoothed pixels at the joint are blended once, not
    // twice.
    c.paint(rgb(40, 180, 70), either(segment({14, 34}, {26, 46}, 9), segment({26, 46}, {50, 18}, 9)));
}

void drawArrowIcon(Canvas& c, float degrees) {
    // At 90 degrees the tip {0, -27} lands on {59, 32}, pointing right. No corner is more than 27
    // from the centre, so the arrow fits the tile at every angle.
    const float a = degrees * kDegToRad, s = std::sin(a), co = std::cos(a);
    // Authored pointing up about the tile's centre, then turned clockwise (y grows down).
    auto turn = [&](Vec2 v) { return Vec2{32 + v.x * co - v.y * s, 32 + v.x * s + v.y * co}; };
    std::vector<Vec2> shape;
    for (Vec2 v : {Vec2{0, -27}, Vec2{22, -3}, Vec2{9, -3}, Vec2{9, 25}, Vec2{-9, 25},
                   Vec2{-9, -3}, Vec2{-22, -3}})
        shape.push_back(turn(v));
    // The fill below covers the inner half of this line, leaving a 1.5 pixel rim. It works on a
    // copy of the points because the fill still needs them.
    c.paint(Color{0, 0, 0, 0.45f}, outline(polygon(shape), 3));
    c.paint(kWhite, polygon(std::move(shape)));
}

void drawMap(Canvas& c, const std::vector<Vec2>& points) {
    const float size = static_cast<float>(c.width());
    c.paint(Color{0.08f, 0.11f, 0.17f, 0.8f}, box({size / 2, size / 2}, {size / 2, size / 2}, 10));
    // All the wide dark lines go down before any narrow light one; in a single pass, a later
    // segment's dark edge would cut across the light line already drawn. Fewer than two points
    // leave just the panel.
    for (std::size_t i = 1; i < points.size(); ++i)
        c.paint(rgb(90, 96, 110), segment(points[i - 1], points[i], 7));
    for (std::size_t i = 1; i < points.size(); ++i)
        c.paint(rgb(215, 220, 228), segment(points[i - 1], points[i], 3));
}

void drawPlayIcon(Canvas& c) {
    c.paint(kWhite, polygon({{20, 12}, {52, 32}, {20, 52}}));
}

void drawBackIcon(Canvas& c) {
    c.paint(kWhite, either(segment({14, 32}, {52, 32}, 9),
                           either(segment({14, 32}, {30, 16}, 9), segment({14, 32}, {30, 48}, 9))));
}

void drawPauseIcon(Canvas& c) {
    c.paint(kWhite, either(box({22, 32}, {6, 20}, 2), box({42, 32}, {6, 20}, 2)));
}

void drawSettingsIcon(Canvas& c) {
    // Eight teeth round a ring with a hole.
    auto teeth = box({32, 32}, {5, 27}, 2);
    // Turns the point instead of the shape. The bar has a tooth at both ends, so four turns of 45
    // degrees give eight.
    auto cog = [teeth](Vec2 p) {
        float d = 1e6f;
        for (int k = 0; k < 4; ++k) {
            const float a = static_cast<float>(k) * 45.0f * kDegToRad;
            const Vec2 q{32 + (p.x - 32) * std::cos(a) - (p.y - 32) * std::sin(a),
                         32 + (p.x - 32) * std::sin(a) + (p.y - 32) * std::cos(a)};
            d = std::min(d, teeth(q));
        }
        return d;
    };
    // The hole is taken out last because the bars run through the centre and would fill it.
    c.paint(kWhite, without(either(circle({32, 32}, 19), cog), circle({32, 32}, 8)));
}

// At radius 31.5 the smoothed edge fades out at 32, just within the tile.
void drawDisc(Canvas& c) { c.paint(kWhite, circle({32, 32}, 31.5f)); }

void drawSoftShadow(Canvas& c) {
    c.each([](Vec2 p) {
        const float d = len(p - Vec2{32, 32}) / 32.0f;  // 0 centre, 1 rim
        // Full strength up to d = 1 - kSoftShadowFade, then falling to 0 at the rim; the tile's
        // corners lie past the rim and clamp to 0.
        float t = std::clamp((1.0f - d) / kSoftShadowFade, 0.0f, 1.0f);
        // Smoothstep flattens both ends of the fade so no ring shows: 0.25 becomes 0.156.
        t = t * t * (3 - 2 * t);
        return Color{0, 0, 0, t};
    });
}

}  // namespace

PictureRef makeVanTexture(int variant) {
    constexpr Color kBody[] = {rgb(235, 235, 235), rgb(245, 200, 40), rgb(200, 45, 40),
                               rgb(40, 90, 180),   rgb(60, 150, 80),  rgb(235, 120, 40)};
    constexpr Color kStripe[] = {rgb(30, 30, 30), rgb(200, 30, 30), rgb(30, 60, 160),
                                 rgb(240, 240, 240), rgb(250, 200, 40)};
    // -1 maps to 0 and -2 to 1. Adding one before negating keeps the lowest int from overflowing.
    int v = variant < 0 ? -(variant + 1) : variant;  // negatives fold onto the palette too
    // The v / 6 term moves the stripe on each time the bodies repeat: variant 6 has body 0 again
    // but stripe 7 % 5 = 2. The first 30 pairs are all different.
    Color body = kBody[v % 6], stripe = kStripe[(v + v / 6) % 5];
    return lazyPicture("van" + std::to_string(variant), kWideWidth, kWideHeight,
                       [body, stripe](Canvas& c) { drawVan(c, body, stripe); });
}

PictureRef makeGameLogo() {
    return lazyPicture("game_logo", kWideWidth, kWideHeight, drawGameLogo);
}
PictureRef makeCoinIcon() { return lazyPicture("coin", kIconSize, kIconSize, drawCoinIcon); }
PictureRef makeLockIcon() { return lazyPicture("lock", kIconSize, kIconSize, drawLockIcon); }
PictureRef makeTickIcon() { return lazyPicture("tick", kIconSize, kIconSize, drawTickIcon); }
PictureRef makePlayIcon() { return lazyPicture("play", kIconSize, kIconSize, drawPlayIcon); }
PictureRef makeBackIcon() { return lazyPicture("back", kIconSize, kIconSize, drawBackIcon); }
PictureRef makePauseIcon() { return lazyPicture("pause", kIconSize, kIconSize, drawPauseIcon); }
PictureRef makeSettingsIcon() {
    return lazyPicture("settings", kIconSize, kIconSize, drawSettingsIcon);
}
PictureRef makeDisc() { return lazyPicture("disc", kIconSize, kIconSize, drawDisc); }
PictureRef makeSoftShadow() {
    return lazyPicture("soft_shadow", kIconSize, kIconSize, drawSoftShadow);
}

PictureRef makeArrowIcon(int step) {
    // The remainder keeps the sign of step, so a second one is needed: -1 becomes kArrowSteps - 1.
    // Naming by the folded step lets equal directions share a picture.
    const int folded = (step % kArrowSteps + kArrowSteps) % kArrowSteps;
    const float degrees = 360.0f * static_cast<float>(folded) / kArrowSteps;
    return lazyPicture("arrow" + std::to_string(folded), kIconSize, kIconSize,
                       [degrees](Canvas& c) { drawArrowIcon(c, degrees); });
}

// The caller's name shares the cache with every other picture here. A name already in use returns
// the earlier picture and ignores size and points, so a different route needs a different name.
PictureRef makeMapPicture(std::string name, int size, std::vector<Vec2> points) {
    return lazyPicture(std::move(name), size, size,
                       [points = std::move(points)](Canvas& c) { drawMap(c, points); });
}

}  // namespace vr
