// Sections: pictures (palette, facades), buildings, streets, vehicles, people, evening lights.
#include "scenes/look.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/engine.hpp"
#include "engine/pictures.hpp"
#include "engine/scene_object.hpp"

namespace scenes::look {
namespace {

using vr::Color;
using vr::MeshBuilder;
using vr::Quat;
using vr::UvRect;
using vr::Vec2;
using vr::Vec3;

constexpr Color rgb(int r, int g, int b) { return Color::fromBytes(r, g, b); }

// Pictures -------------------------------------------------------------------------------------

struct Pixels {
    // The extent of the whole pixel store, not of one picture in an atlas. fill() clips against
    // these, so a rectangle that runs past its own picture's rows still lands in the picture below
    // it.
    int w, h;
    // Borrowed, row by row from the top, w * h entries. The vector must outlive the canvas;
    // lazyPicture() keeps both on the same stack frame.
    std::vector<std::uint32_t>& px;
    int dy = 0;  // rows drawn this far down: one picture of an atlas
    // x1 and y1 are exclusive, and the shift by dy comes before the clipping. With dy = 160, rows
    // 0 to 24 become 160 to 184. A rectangle wholly outside or turned inside out writes nothing,
    // because the loops never start.
    void fill(int x0, int y0, int x1, int y1, Color c) {
        const std::uint32_t p = vr::packPixel(c);
        y0 += dy;
        y1 += dy;
        for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w); ++x)
                px[static_cast<std::size_t>(y * w + x)] = p;
    }
};

// The pixels are not made here: the closure handed to MadeOnce keeps its own copies of the size
// and of `draw`. Whatever `draw` captures must therefore stay valid after this call returns; both
// callers pass lambdas that capture nothing. The canvas begins opaque white, so parts that `draw`
// leaves alone stay white.
vr::PictureRef lazyPicture(std::string name, int w, int h, std::function<void(Pixels&)> draw) {
    auto p = std::make_shared<vr::Picture>();
    p->name = std::move(name);
    p->width = w;
    p->height = h;
    p->drawn = std::make_shared<const vr::MadeOnce<std::vector<std::uint32_t>>>([w, h, draw] {
        std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h), 0xFFFFFFFFu);
        Pixels canvas{w, h, px};
        draw(canvas);
        return px;
    });
    return p;
}

// Eight rows of eight give room for 64 swatches. A 65th would start at pixel row 64, below the
// 64-pixel picture, and fill() would clip it away without a word, so the side has to grow before
// the enum passes that.
constexpr int kPaletteSide = 8;   // swatches per row
constexpr int kSwatchPixels = 8;  // filtering never reaches a neighbour from a swatch's centre
constexpr int kPalettePixels = kPaletteSide * kSwatchPixels;

// The enum value is the index, so this list has to follow the order of Swatch. The assertion below
// compares only the lengths: two swapped entries would still compile and merely show the wrong
// colours. Swatch::Count itself is not a valid argument.
Color swatchColor(Swatch s) {
    static const Color kColors[] = {
        rgb(247, 214, 186), rgb(232, 184, 148), rgb(198, 140, 100), rgb(160, 106, 70),
        rgb(120, 78, 50), rgb(86, 56, 38),
        rgb(200, 50, 50), rgb(50, 140, 60), rgb(235, 185, 45), rgb(120, 60, 160),
        rgb(40, 150, 170), rgb(235, 120, 40), rgb(235, 235, 230), rgb(240, 120, 150),
        rgb(40, 50, 80), rgb(60, 60, 62), rgb(110, 85, 60), rgb(70, 100, 150), rgb(150, 145, 130),
        rgb(30, 25, 20), rgb(90, 60, 30), rgb(200, 160, 90), rgb(140, 140, 140), rgb(35, 30, 30),
        rgb(30, 90, 170),
        rgb(62, 64, 68), rgb(240, 240, 232), rgb(245, 200, 50), rgb(128, 126, 121),
        rgb(94, 91, 86), rgb(70, 130, 60), rgb(100, 150, 60), rgb(100, 70, 45), rgb(70, 75, 80),
        rgb(255, 245, 205), rgb(150, 100, 60), rgb(150, 190, 210), rgb(60, 110, 160),
        rgb(30, 90, 190),
        rgb(200, 40, 40), rgb(40, 90, 190), rgb(235, 235, 235), rgb(60, 60, 65),
        rgb(230, 180, 30), rgb(40, 140, 90), rgb(150, 150, 160), rgb(120, 40, 60),
        rgb(35, 45, 58), rgb(28, 28, 28), rgb(190, 190, 195), rgb(210, 210, 215), rgb(40, 40, 42),
        rgb(210, 20, 20), rgb(255, 250, 225), rgb(255, 255, 255)};
    static_assert(std::size(kColors) == static_cast<std::size_t>(Swatch::Count));
    return kColors[static_cast<std::size_t>(s)];
}

const vr::PictureRef& palettePicture() {
    static const vr::PictureRef p = lazyPicture("town_palette", kPalettePixels, kPalettePixels, [](Pixels& c) {
        for (int i = 0; i < static_cast<int>(Swatch::Count); ++i) {
            // Evaluated from left to right: index 10 gives x = 10 % 8 * 8 = 16 and y = 10 / 8 * 8
            // = 8. swatch() repeats this arithmetic to find the same square, so the two have to
            // change together.
            int x = i % kPaletteSide * kSwatchPixels, y = i / kPaletteSide * kSwatchPixels;
            c.fill(x, y, x + kSwatchPixels, y + kSwatchPixels, swatchColor(static_cast<Swatch>(i)));
        }
    });
    return p;
}

// Facade pictures: 4 x 4 window cells over a ground-floor strip and a strip of swatches.
constexpr int kCell = 32, kFacadeW = 4 * kCell, kGroundRow = 4 * kCell, kGroundH = 24,
              kSwatchRow = kGroundRow + kGroundH, kFacadeH = kSwatchRow + 8;
// The values are column numbers in the swatch strip. They have to match the order of the
// `swatches` array at the end of drawFacade(), which paints that strip.
enum FacadeSwatch { kRoof, kTrim, kDarkRoof, kTile };

// Expects colour to be zero or more, since a negative remainder would index before the table.
// drawFacade() is given 0 to 5 by facadeAtlas(), and building() wraps a building's own colour
// before choosing its rows.
Color facadeColor(int colour) {
    static const Color kFacades[] = {rgb(196, 160, 120), rgb(170, 110, 90), rgb(210, 205, 190),
                                     rgb(120, 130, 150), rgb(220, 185, 120), rgb(150, 160, 130)};
    return kFacades[static_cast<std::size_t>(colour % 6)];
}

// Scales only the three colour channels and keeps alpha, so a darkened wall stays as opaque as it
// was. There is no clamping; the factors used here are below 1.
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

constexpr int kFacadeStyles = 6;

/// One facade, its top row at y0 of the atlas.
void drawFacade(Pixels& atlas, int colour, int y0) {
    const Color wall = facadeColor(colour);
    const Color trim = lerp(wall, vr::kWhite, 0.55f);
    const Color glass = rgb(70, 95, 120), frame = shade(wall, 0.6f);
    // The same pixels seen with a row offset, so everything below is written in the facade's own
    // coordinates from 0 to kFacadeH. The offset replaces the one in `atlas` instead of adding to
    // it, so y0 counts from the top of the store.
    Pixels c{atlas.w, atlas.h, atlas.px, y0};
    {
        c.fill(0, 0, kFacadeW, kFacadeH, wall);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col) {
                const int x = col * kCell, y = row * kCell;
                // The order matters, since each fill overwrites the last: the frame covers 18 by
                // 20 pixels, the glass leaves a 2-pixel rim of it showing, and glint and mullion
                // then go over the glass.
                c.fill(x + 7, y + 6, x + 25, y + 26, frame);
                c.fill(x + 9, y + 8, x + 23, y + 24, glass);
                c.fill(x + 9, y + 8, x + 14, y + 13, lerp(glass, vr::kWhite, 0.35f));  // sky glint
                c.fill(x + 15, y + 8, x + 17, y + 24, frame);                          // mullion
                c.fill(x + 6, y + 26, x + 26, y + 28, trim);                           // sill
            }
        // Ground floor: a door, then shop windows under an awning line.
        const int g = kGroundRow;
        c.fill(0, g, kFacadeW, g + kGroundH, shade(wall, 0.85f));
        c.fill(0, g, kFacadeW, g + 2, trim);
        c.fill(9, g + 5, 23, g + kGroundH, rgb(90, 60, 40));
        c.fill(11, g + 7, 21, g + 13, glass);
        c.fill(19, g + 15, 21, g + 17, rgb(220, 200, 120));  // handle
        // Starts at cell 1 because the door takes cell 0. Frame and glass both stop 2 pixels above
        // the bottom, which leaves a strip of wall under each shop window.
        for (int col = 1; col < 4; ++col) {
            const int x = col * kCell;
            c.fill(x + 3, g + 4, x + 29, g + kGroundH - 2, frame);
            c.fill(x + 5, g + 6, x + 27, g + kGroundH - 2, lerp(glass, rgb(200, 190, 150), 0.3f));
        }
        const Color swatches[] = {rgb(110, 105, 100), trim, rgb(70, 70, 75), rgb(160, 70, 50)};
        // Each swatch is a full cell wide and 8 rows high, much larger than the single point that
        // facadeSwatch() samples in its middle, so filtering there mixes in no other colour.
        for (int k = 0; k < 4; ++k) c.fill(k * kCell, kSwatchRow, (k + 1) * kCell, kFacadeH, swatches[k]);
    }
}

/// Every facade in one picture, one above the other, so a street's buildings are one draw.
const vr::PictureRef& facadeAtlas() {
    static const vr::PictureRef p = lazyPicture("facades", kFacadeW, kFacadeH * kFacadeStyles, [](Pixels& c) {
        for (int k = 0; k < kFacadeStyles; ++k) drawFacade(c, k, k * kFacadeH);
    });
    return p;
}

/// Where facade `style`'s rows lie in the atlas: v = (row + style * kFacadeH) / atlas height.
struct FacadeRows {
    int style;
    // For example, style 2 and row 128 give (128 + 2 * 160) / 960 = 0.467. Rows are floats so that
    // callers can ask for the middle of a row or half a texel in from an edge.
    float v(float row) const { return (row + static_cast<float>(style * kFacadeH)) / (kFacadeH * kFacadeStyles); }
};

// One point serves as the whole rectangle, which gives the face a flat colour. kTile, column 3,
// lies at u = (3 * 32 + 16) / 128 = 0.875, and row kSwatchRow + 4 is the middle of the 8-row
// strip.
UvRect facadeSwatch(FacadeRows f, FacadeSwatch s) {
    return UvRect::at({(s * kCell + kCell / 2.0f) / kFacadeW, f.v(kSwatchRow + 4.0f)});
}

// Only the key decides what comes back: when it is already known, centre, size and `make` are
// ignored. Everything that alters the geometry must therefore be part of the key. The key also
// becomes the mesh's name, which stillMesh() builds on, and the static map holds its references
// for the rest of the program.
vr::MeshSourceRef cached(const std::string& key, Vec3 centre, Vec3 size, std::function<vr::MeshData()> make) {
    static std::map<std::string, vr::MeshSourceRef> made;
    auto it = made.find(key);
    if (it == made.end()) it = made.emplace(key, vr::makeMeshSource(key, centre, size, std::move(make))).first;
    return it->second;
}

// Buildings ------------------------------------------------------------------------------------

constexpr float kFloor = 3.0f, kGroundFloor = 3.6f, kColumn = 3.2f;  // metres

/// One wall facing `n` (horizontal), from `left` (seen from outside) `width` metres to the right,
/// between heights y0 and y1: a ground-floor strip when `ground`, window cells above.
void wall(MeshBuilder& b, FacadeRows f, Vec3 left, Vec3 n, float width, float y0, float y1, bool ground) {
    // For a wall facing +z this gives (-1, 0, 0): someone looking at it from outside has +x on the
    // left, so the wall starts at its +x corner and runs towards -x. block() picks its corners to
    // suit.
    const Vec3 right = vr::cross(n, Vec3{0, 1, 0});  // seen from outside
    // Columns and floors are rounded to whole cells and then stretched to fit, so no window is cut
    // at a corner. A 12 m wall gives 12 / 3.2 = 3.75, hence 4 columns of 3 m each. The lower limit
    // of 1 keeps a very narrow wall from dividing by zero.
    const int cols = std::max(1, static_cast<int>(std::lround(width / kColumn)));
    const float cw = width / static_cast<float>(cols);
    // Half a texel in from the rows' edges, so filtering never reaches the next strip.
    const float rowTop = ground ? static_cast<float>(kGroundRow) : 0.0f;
    const float rowsPerCell = ground ? static_cast<float>(kGroundH) : static_cast<float>(kCell);
    const int floors = ground ? 1 : std::max(1, static_cast<int>(std::lround((y1 - y0) / kFloor)));
    const float fh = (y1 - y0) / static_cast<float>(floors);
    // One quad spans at most 4 by 4 cells, as many as the picture holds; further down, v would run
    // into the ground-floor strip. Ten columns become quads of 4, 4 and 2 cells, the last using u
    // from 0 to 0.5. A ground strip has a single floor, so the inner loop runs once.
    for (int c0 = 0; c0 < cols; c0 += 4)
        for (int f0 = 0; f0 < floors; f0 += 4) {
            const int nc = std::min(4, cols - c0), nf = std::min(4, floors - f0);
            const Vec3 l = left + right * (cw * static_cast<float>(c0));
            const Vec3 r = l + right * (cw * static_cast<float>(nc));
            const float ya = y0 + fh * static_cast<float>(f0), yb = ya + fh * static_cast<float>(nf);
            b.quad(l + Vec3{0, ya, 0}, l + Vec3{0, yb, 0}, r + Vec3{0, yb, 0}, r + Vec3{0, ya, 0},
                   {0, f.v(rowTop + 0.5f), 0.25f * static_cast<float>(nc),
                    f.v(rowTop + rowsPerCell * static_cast<float>(ground ? 1 : nf) - 0.5f)});
        }
}

/// The four walls of a block of `size` standing at `base`.
void block(MeshBuilder& b, FacadeRows f, Vec3 base, Vec3 size, bool withGround) {
    // Each entry below names the corner that is on the left when its wall is seen from outside, as
    // wall() expects. The heights passed on are relative to the base, because base.y is already in
    // the corner.
    const float hx = size.x / 2, hz = size.z / 2;
    struct Side {
        Vec3 left, n;
        float width;
    } sides[] = {{{hx, 0, hz}, {0, 0, 1}, size.x},
                 {{-hx, 0, -hz}, {0, 0, -1}, size.x},
                 {{-hx, 0, hz}, {-1, 0, 0}, size.z},
                 {{hx, 0, -hz}, {1, 0, 0}, size.z}};
    // Capped at 40% of the height so a low building keeps room for windows: at 6 m the ground
    // floor takes 2.4 m instead of 3.6 m. building() works out the same value for its cornice, and
    // the two must agree or the cornice leaves the seam.
    const float g = withGround ? std::min(kGroundFloor, size.y * 0.4f) : 0.0f;
    for (const Side& s : sides) {
        if (withGround) wall(b, f, base + s.left, s.n, s.width, 0, g, true);
        wall(b, f, base + s.left, s.n, s.width, g, size.y, false);
    }
}

}  // namespace

// Aims at the swatch's centre, 4 pixels in from each edge. Index 10 starts at pixel (16, 8), so it
// gives (20 / 64, 12 / 64) = (0.3125, 0.1875).
vr::Vec2 swatch(Swatch s) {
    const int i = static_cast<int>(s);
    return {(static_cast<float>(i % kPaletteSide * kSwatchPixels) + kSwatchPixels / 2.0f) / kPalettePixels,
            (static_cast<float>(i / kPaletteSide * kSwatchPixels) + kSwatchPixels / 2.0f) / kPalettePixels};
}
UvRect swatchUv(Swatch s) { return UvRect::at(swatch(s)); }

// One material is shared by everything that asks for the palette, so a change to it would show on
// all of them. tint() makes separate materials for the limbs that need a colour of their own.
const vr::MaterialRef& paletteMaterial() {
    static const vr::MaterialRef m = vr::makeMaterial("town_palette", vr::kWhite, palettePicture());
    return m;
}

vr::MaterialRef facadeMaterial() { return vr::makeMaterial("facades", vr::kWhite, facadeAtlas()); }

namespace {

// Built round the origin with its base at y = 0 and without the building's yaw; buildingsMesh()
// turns and places the result. Walls, cornice and flat roof are common to all shapes: 2 then adds
// a pitched roof and leaves early, 1 adds two roof structures, 3 a smaller storey, and other
// values get the parapet alone.
void building(MeshBuilder& b, const Building& bd) {
    const Vec3 size = bd.size;
    const int shape = bd.shape;
    // The second remainder brings negative colours into range: -1 % 6 is -1 in C++, and (-1 + 6) %
    // 6 gives 5. A colour of 8 becomes 2. Without it a negative style would sample outside the
    // atlas.
    const FacadeRows f{((bd.colour % kFacadeStyles) + kFacadeStyles) % kFacadeStyles};
    // Binds the style so the calls below name only the swatch. It hides the function of the same
    // name, which is why the body has to spell out the namespace.
    auto facadeSwatch = [f](FacadeSwatch s) { return scenes::look::facadeSwatch(f, s); };
    block(b, f, {}, size, true);
    const float hx = size.x / 2, hz = size.z / 2, h = size.y;
    // A cornice over the ground floor, and a parapet round the roof (not on pitched ones).
    const float g = std::min(kGroundFloor, size.y * 0.4f);
    b.box({0, g + 0.1f, 0}, {size.x + 0.3f, 0.2f, size.z + 0.3f}, facadeSwatch(kTrim));
    b.quad({-hx, h, -hz}, {-hx, h, hz}, {hx, h, hz}, {hx, h, -hz}, facadeSwatch(kRoof));
    if (shape == 2) {
        // A pitched roof, its ridge along z.
        const float r = 2.5f;
        const UvRect tile = facadeSwatch(kTile);
        // The eaves reach 0.3 m beyond the walls on every side, while the gable triangles below
        // stay in the plane of the walls and close the gap between wall top and ridge.
        b.quad({-hx - 0.3f, h, -hz - 0.3f}, {-hx - 0.3f, h, hz + 0.3f}, {0, h + r, hz + 0.3f}, {0, h + r, -hz - 0.3f}, tile);
        b.quad({hx + 0.3f, h, hz + 0.3f}, {hx + 0.3f, h, -hz - 0.3f}, {0, h + r, -hz - 0.3f}, {0, h + r, hz + 0.3f}, tile);
        const UvRect trim = facadeSwatch(kTrim);
        b.triangle({hx, h, hz}, {0, h + r, hz}, {-hx, h, hz}, {trim.u0, trim.v0});
        b.triangle({-hx, h, -hz}, {0, h + r, -hz}, {hx, h, -hz}, {trim.u0, trim.v0});
        return;
    }
    const UvRect edge = facadeSwatch(kTrim);
    const float p = 0.3f, ph = 0.6f;
    b.box({0, h + ph / 2, hz - p / 2}, {size.x, ph, p}, edge);
    b.box({0, h + ph / 2, -hz + p / 2}, {size.x, ph, p}, edge);
    // The side pieces are shortened by the thickness of the front and back ones, so the four meet
    // at the corners without overlapping. Overlapping tops would lie in one plane and flicker.
    b.box({hx - p / 2, h + ph / 2, 0}, {p, ph, size.z - 2 * p}, edge);
    b.box({-hx + p / 2, h + ph / 2, 0}, {p, ph, size.z - 2 * p}, edge);
    if (shape == 1) {
        b.box({size.x * 0.15f, h + 1.2f, -size.z * 0.2f}, {2.6f, 2.4f, 3.0f}, facadeSwatch(kDarkRoof));
        b.prism({-size.x * 0.2f, h + 1.0f, size.z * 0.2f}, 0.9f, 2.0f, 6, facadeSwatch(kDarkRoof));
    } else if (shape == 3) {
        // A set-back top storey.
        const Vec3 upper{size.x * 0.6f, kFloor, size.z * 0.6f};
        // The upper storey has no ground strip, so its windows start at its own base on the roof.
        // It adds kFloor to the height, the largest addition of all the shapes, and the bounds in
        // buildingsMesh() allow for exactly that.
        block(b, f, {0, h, 0}, upper, false);
        b.quad({-upper.x / 2, h + kFloor, -upper.z / 2}, {-upper.x / 2, h + kFloor, upper.z / 2},
               {upper.x / 2, h + kFloor, upper.z / 2}, {upper.x / 2, h + kFloor, -upper.z / 2}, facadeSwatch(kRoof));
    }
}

}  // namespace

// The bounds are worked out at once, while the geometry waits in the closure, which owns the list
// of buildings. Later changes to the caller's list therefore have no effect on the mesh.
vr::MeshSourceRef buildingsMesh(const std::string& name, std::vector<Building> buildings) {
    Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};
    for (const Building& b : buildings) {
        // Half the diagonal covers the footprint at every yaw, so the angle need not be looked at.
        // A 6 by 8 m building reaches 5 m, and the extra 0.5 m takes in the cornice and the eaves.
        const float reach = 0.5f * std::hypot(b.size.x, b.size.z) + 0.5f;
        lo = {std::min(lo.x, b.at.x - reach), 0, std::min(lo.z, b.at.z - reach)};
        hi = {std::max(hi.x, b.at.x + reach), std::max(hi.y, b.size.y + kFloor), std::max(hi.z, b.at.z + reach)};
    }
    // With no buildings the starting extremes are still inside out, and hi - lo would be a size of
    // about -2e9. An empty list gets a zero box at the origin instead.
    if (buildings.empty()) lo = hi = {};
    return vr::makeMeshSource(name, (lo + hi) * 0.5f, hi - lo, [buildings = std::move(buildings)] {
        MeshBuilder all;
        for (const Building& bd : buildings) {
            // A fresh builder for each building, because append() applies the place and yaw to the
            // whole mesh it is given; building straight into `all` would leave no way to turn just
            // one.
            MeshBuilder one;
            building(one, bd);
            all.append(one.mesh(), bd.at, Quat::yaw(bd.yaw));
        }
        return all.take();
    });
}

// Streets --------------------------------------------------------------------------------------

namespace {

constexpr float kKerbHeight = 0.12f, kKerbWidth = 0.3f;  // metres
constexpr float kFurnitureSpacing = 18.0f;              // metres between posts along a pavement

void tree(MeshBuilder& b, Vec3 at, int variant) {
    // Three heights by turns: 3.6, 4.1 and 4.6 m. The trunk ends at h - 0.8, inside the lower
    // crown, which starts at h - 1, so no gap shows. The tallest tree tops out at 6.3 m, within
    // the 7 m that streetMesh() declares as its height.
    const float h = 3.6f + 0.5f * static_cast<float>(variant % 3);
    b.prism(at + Vec3{0, h / 2 - 0.4f, 0}, 0.14f, h - 0.8f, 5, swatchUv(Swatch::Bark));
    const UvRect leaf = swatchUv(variant % 2 ? Swatch::Leaf1 : Swatch::Leaf0);
    // Two stacked crowns, one turned against the other so the outline is less regular.
    b.taperedBox(at + Vec3{0, h - 0.2f, 0}, {2.4f, 1.6f, 2.4f}, {1.0f, 1.0f}, leaf, Quat::yaw(20.0f * variant));
    b.taperedBox(at + Vec3{0, h + 1.1f, 0}, {1.8f, 1.2f, 1.8f}, {1.5f, 1.5f}, leaf, Quat::yaw(45.0f + 20.0f * variant));
}

// towardRoad is +1 or -1 and says which way along x the arm reaches. The glass goes into `heads`
// and not into `b`, so that it ends up in a mesh of its own and can be drawn with a different
// material.
void lampPost(MeshBuilder& b, MeshBuilder& heads, Vec3 at, float towardRoad) {
    const UvRect pole = swatchUv(Swatch::Pole);
    b.prism(at + Vec3{0, 2.75f, 0}, 0.08f, 5.5f, 4, pole);
    b.box(at + Vec3{towardRoad * 0.6f, 5.45f, 0}, {1.3f, 0.1f, 0.12f}, pole);
    b.box(at + Vec3{towardRoad * 1.15f, 5.42f, 0}, {0.5f, 0.16f, 0.3f}, pole);
    heads.box(at + Vec3{towardRoad * 1.15f, 5.31f, 0}, {0.4f, 0.06f, 0.24f}, swatchUv(Swatch::LampGlass));
}

void bench(MeshBuilder& b, Vec3 at, float towardRoad) {
    const UvRect wood = swatchUv(Swatch::Wood), pole = swatchUv(Swatch::Pole);
    b.box(at + Vec3{0, 0.45f, 0}, {0.45f, 0.06f, 1.6f}, wood);
    // The backrest is on the side away from the road, so whoever sits here faces the traffic.
    b.box(at + Vec3{-towardRoad * 0.22f, 0.75f, 0}, {0.06f, 0.4f, 1.6f}, wood);
    b.box(at + Vec3{0, 0.21f, 0}, {0.4f, 0.42f, 1.3f}, pole);
}

void shelter(MeshBuilder& b, Vec3 at, float towardRoad) {
    const UvRect pole = swatchUv(Swatch::Pole), glass = swatchUv(Swatch::ShelterGlass);
    const float back = -towardRoad * 0.7f;
    for (float z : {-1.8f, 1.8f}) {
        b.box(at + Vec3{back, 1.25f, z}, {0.1f, 2.5f, 0.1f}, pole);
        b.box(at + Vec3{towardRoad * 0.7f, 1.25f, z}, {0.1f, 2.5f, 0.1f}, pole);
        b.box(at + Vec3{0, 1.4f, z}, {1.3f, 1.9f, 0.04f}, glass);  // end panes
    }
    b.box(at + Vec3{back, 1.4f, 0}, {0.04f, 1.9f, 3.5f}, glass);
    b.taperedBox(at + Vec3{0, 2.58f, 0}, {1.8f, 0.16f, 4.0f}, {0.1f, 0.1f}, swatchUv(Swatch::ShelterRoof));
    bench(b, at + Vec3{back + towardRoad * 0.35f, 0, 0}, towardRoad);
    // The stop's sign on a post at the kerb end.
    b.prism(at + Vec3{towardRoad * 1.2f, 1.4f, 2.4f}, 0.05f, 2.8f, 4, pole);
    b.box(at + Vec3{towardRoad * 1.2f, 2.7f, 2.4f}, {0.06f, 0.6f, 0.6f}, swatchUv(Swatch::SignBlue));
    // The yellow plate is 2 cm thicker than the blue sign it runs through, so it stands 1 cm proud
    // and can be seen from both sides.
    b.box(at + Vec3{towardRoad * 1.2f, 2.75f, 2.4f}, {0.08f, 0.18f, 0.3f}, swatchUv(Swatch::Yellow));
}

// The spans are a flat list of start and end pairs, both ends included: with {10, 20, 40, 50}, z =
// 20 is blocked and z = 30 is clear. An empty list blocks nothing, and a last value without a
// partner is ignored.
bool clearOf(const StreetLeg& leg, float z) {
    for (std::size_t i = 0; i + 1 < leg.clearSpans.size(); i += 2)
        if (z >= leg.clearSpans[i] && z <= leg.clearSpans[i + 1]) return false;
    return true;
}

}  // namespace

vr::MeshSourceRef streetMesh(const std::string& name, const StreetLeg& leg, vr::MeshSourceRef* lampHeads) {
    // Both mesh sources hold these two through shared pointers, so whichever is drawn first fills
    // them for the other, and they live as long as either source does.
    auto heads = std::make_shared<MeshBuilder>();
    auto made = std::make_shared<vr::MeshData>();
    // Both meshes come out of one pass over the leg, made when either is first drawn.
    auto build = [leg, heads, made]() {
        // Having vertices is the sign that the pass is done, and the kerbs, drawn on every leg,
        // make sure there are some. A second run would add all the lamp heads to `heads` again.
        if (!made->vertices.empty()) return;
        MeshBuilder b;
        const float hw = leg.roadWidth / 2;
        // Keeps the leg at least 1 m long, so the kerb boxes never get a zero or negative length.
        const float from = std::min(leg.from, leg.to - 1), to = leg.to;
        auto flat = [&b](float x0, float x1, float z0, float z1, float y, Swatch s) {
            b.quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, swatchUv(s));
        };
        for (float side : {-1.0f, 1.0f}) {
            b.box({side * (hw + kKerbWidth / 2), kKerbHeight / 2, (from + to) / 2}, {kKerbWidth, kKerbHeight, to - from},
                  swatchUv(Swatch::Kerb));
            const float x = side * (hw - 0.45f);
            flat(x - 0.07f, x + 0.07f, from, to, 0.03f, Swatch::Marking);
        }
        // Dashes 3 m long with 3 m gaps. A dash is drawn only if it fits whole before the end of
        // the leg.
        for (float z = from + 1.5f; z + 3 < to; z += 6) flat(-0.08f, 0.08f, z, z + 3, 0.03f, Swatch::Marking);
        // Crossing stripes lie 1 mm above the other markings; at the same height the centre dashes
        // beneath them would flicker. On a 10 m road they start at x = -4.3 and step by 1 m, which
        // makes 9 stripes, each 3.2 m long.
        for (float c : leg.crossings)
            for (float x = -hw + 0.7f; x < hw - 0.6f; x += 1.0f) flat(x, x + 0.5f, c - 1.6f, c + 1.6f, 0.031f, Swatch::Marking);
        // Counts every post position, the skipped ones too, since the increment sits in the loop
        // header. Opening a clear span thus removes posts without swapping lamps and trees further
        // along. It runs on into the second pavement, so an odd number of positions on the first
        // makes the second begin with a tree.
        int k = 0;
        for (float side : {-1.0f, 1.0f}) {
            const float toward = -side;
            for (float z = from + 6; z < to - 6; z += kFurnitureSpacing, ++k) {
                if (!clearOf(leg, z)) continue;
                if (k % 2 == 0)
                    lampPost(b, *heads, {side * (hw + 0.7f), 0, z}, toward);
                else
                    tree(b, {side * (hw + 1.8f), 0, z}, k);
                if (k % 4 == 1) bench(b, {side * (hw + 1.7f), 0, z + 4}, toward);
            }
        }
        for (const StreetLeg::Stop& s : leg.stops) shelter(b, {s.side * (hw + 2.2f), 0, s.z}, -s.side);
        *made = b.take();
    };
    const Vec3 size{leg.pavementWidth + 2, 7, leg.length + 8};
    auto shared = std::make_shared<std::function<void()>>(build);
    // A caller that passes null gets the street without its lamp glass: the boxes are still built
    // into `heads`, but no mesh source is made for them.
    if (lampHeads)
        *lampHeads = vr::makeMeshSource(name + "_lamps", {0, 5.3f, 0}, {leg.pavementWidth, 0.2f, leg.length},
                                        [shared, heads] {
                                            (*shared)();
                                            return heads->mesh();
                                        });
    return vr::makeMeshSource(
        name, {0, 3.5f, 0}, size,
        [shared, made] {
            (*shared)();
            // A copy, on purpose: moving the data out would empty `made`, the check at the start
            // of `build` would no longer see a finished pass, and the next request would build
            // everything twice.
            return *made;
        },
        /*ground=*/true);
}

// Vehicles -------------------------------------------------------------------------------------

vr::MeshSourceRef carMesh(int shape, bool paintwork) {
    // Folds any number into the four shapes before the key is made, so -5, 5 and 1 all give shape
    // 1 and share one mesh.
    shape = std::abs(shape) % 4;
    const std::string key = "car" + std::to_string(shape) + (paintwork ? "_paint" : "_trim");
    return cached(key, {0, 0.9f, 0}, {2.0f, 1.9f, 4.6f}, [shape, paintwork] {
        // The paintwork is drawn plain in the car's own colour, the glass and trim from the
        // palette; each is one draw for every car of the shape.
        MeshBuilder paint, trim;
        const UvRect body = swatchUv(Swatch::Paint2), glass = swatchUv(Swatch::Glass), dark = swatchUv(Swatch::Dark);
        // The lower body with a rounded-off top edge, and bumpers.
        paint.box({0, 0.55f, 0}, {1.9f, 0.5f, 4.4f}, body);
        paint.taperedBox({0, 0.95f, 0}, {1.9f, 0.3f, 4.4f}, {0.12f, 0.5f}, body);
        trim.box({0, 0.42f, 2.22f}, {1.92f, 0.22f, 0.12f}, dark);
        trim.box({0, 0.42f, -2.22f}, {1.92f, 0.22f, 0.12f}, dark);
        switch (shape) {
            case 0:  // saloon
                trim.taperedBox({0, 1.38f, -0.25f}, {1.7f, 0.56f, 2.3f}, {0.3f, 0.9f}, glass);
                // The roof panel is cut to the top of the tapered glass: 1.7 m less 0.3 m leaves
                // 1.4 m for a panel 1.38 m wide, and 2.3 m less 0.9 m leaves 1.4 m for one 1.35 m
                // long. The other shapes pair their sizes in the same way, so change glass and
                // panel together.
                paint.box({0, 1.67f, -0.3f}, {1.38f, 0.04f, 1.35f}, body);
                break;
            case 1:  // hatchback: the cabin runs to the tail
                trim.taperedBox({0, 1.4f, -0.6f}, {1.7f, 0.6f, 3.0f}, {0.3f, 0.7f}, glass);
                paint.box({0, 1.71f, -0.75f}, {1.38f, 0.04f, 2.2f}, body);
                break;
            case 2:  // pick-up: a cab ahead of an open bed
                trim.taperedBox({0, 1.45f, 0.55f}, {1.8f, 0.7f, 1.5f}, {0.2f, 0.4f}, glass);
                paint.box({0, 1.81f, 0.5f}, {1.58f, 0.04f, 1.05f}, body);
                for (float x : {-0.9f, 0.9f}) paint.box({x, 1.3f, -1.2f}, {0.1f, 0.4f, 2.0f}, body);
                paint.box({0, 1.3f, -2.15f}, {1.9f, 0.4f, 0.1f}, body);
                paint.box({0, 1.3f, -0.25f}, {1.8f, 0.4f, 0.1f}, body);
                break;
            default:  // people carrier: tall, glass all round
                trim.taperedBox({0, 1.5f, -0.35f}, {1.86f, 0.8f, 3.5f}, {0.16f, 0.6f}, glass);
                paint.box({0, 1.92f, -0.4f}, {1.7f, 0.05f, 2.9f}, body);
                break;
        }
        // Both builders are filled on each call and one is dropped, which keeps the two halves of
        // a car in one place and in step. The key carries the choice, so each half is cached by
        // itself.
        return paintwork ? paint.take() : trim.take();
    });
}

vr::MeshSourceRef wheelMesh(float diameter, float width, bool spoked) {
    // Sizes enter the key in whole centimetres, so wheels that round to the same values share the
    // mesh made first.
    const std::string key = "wheel" + std::to_string(std::lround(diameter * 100)) + "_" +
                            std::to_string(std::lround(width * 100)) + (spoked ? "s" : "");
    return cached(key, {}, {width, diameter, diameter}, [diameter, width, spoked] {
        MeshBuilder b;
        const Quat axle = Quat::angleAxis(90, {0, 0, 1});
        const int sides = spoked ? 10 : 8;
        // The prism stands along y, so it is turned to lie along x, the axle. Rim and bar are 2
        // and 4 cm wider than the tyre, so each shows 1 cm further out on either side.
        b.prism({}, diameter / 2, width, sides, swatchUv(Swatch::Tyre), axle);
        b.prism({}, diameter * 0.3f, width + 0.02f, sides, swatchUv(Swatch::Rim), axle);
        // A bar across the hub both sides, so the wheel is seen to turn.
        b.box({}, {width + 0.04f, diameter * 0.5f, diameter * 0.1f}, swatchUv(Swatch::Dark));
        return b.take();
    });
}

namespace {

// Points of the van's own texture (128 x 64): paint, the dark skirt, the stripe, the glass.
const UvRect kVanPaint = UvRect::at({4 / 128.0f, 46 / 64.0f});
const UvRect kVanSkirt = UvRect::at({4 / 128.0f, 61 / 64.0f});
const UvRect kVanStripe = UvRect::at({4 / 128.0f, 39.5f / 64.0f});
const UvRect kVanGlass = UvRect::at({17 / 128.0f, 21 / 64.0f});

/// A patch on the van's flank at x = `x` (outside facing sign(x)), from z0 to z1, y0 to y1.
void flank(MeshBuilder& b, float x, float z0, float z1, float y0, float y1, UvRect uv) {
    // A quad faces the way its corners run, so the left flank needs them in the opposite order;
    // with one order for both, one of the patches would face into the van.
    if (x > 0)
        b.quad({x, y0, z0}, {x, y1, z0}, {x, y1, z1}, {x, y0, z1}, uv);
    else
        b.quad({x, y0, z1}, {x, y1, z1}, {x, y1, z0}, {x, y0, z0}, uv);
}

}  // namespace

vr::MeshSourceRef vanBodyMesh() {
    return cached("van_body", {0, 1.3f, 0}, {2.1f, 1.8f, 5.4f}, [] {
        MeshBuilder b;
        // Lower body, the stripe's band, the glasshouse tapered in: the edges read bevelled.
        b.taperedBox({0, 0.5f, 0}, {1.96f, 0.15f, 5.1f}, {-0.04f, -0.1f}, kVanSkirt);
        b.box({0, 1.0f, 0}, {2.0f, 0.85f, 5.2f}, kVanPaint);
        b.box({0, 1.46f, 0}, {2.0f, 0.08f, 5.2f}, kVanStripe);
        b.taperedBox({0, 1.82f, 0}, {2.0f, 0.64f, 5.2f}, {0.16f, 0.5f}, kVanPaint);
        b.taperedBox({0, 2.17f, 0}, {1.84f, 0.06f, 4.7f}, {0.12f, 0.12f}, kVanPaint);
        // Windows, just proud of the sloping glasshouse: windscreen, flanks, rear.
        const float yb = 1.56f, yt = 2.06f;
        // The corners follow the slope of the glasshouse. Its front leans back 0.25 m over 0.64 m
        // of height, so at y = 2.06 it stands at z = 2.38, and the glass at 2.39 is 1 cm in front.
        // A change to the taper above means new numbers here and for the flanks.
        b.quad({0.86f, yb, 2.59f}, {0.8f, yt, 2.39f}, {-0.8f, yt, 2.39f}, {-0.86f, yb, 2.59f}, kVanGlass);
        for (float side : {-1.0f, 1.0f}) {
            const float xb = side * 1.0f, xt = side * 0.935f;
            auto pane = [&](float z0, float z1) {
                if (side > 0)
                    b.quad({xb + 0.012f, yb, z0}, {xt + 0.012f, yt, z0}, {xt + 0.012f, yt, z1}, {xb + 0.012f, yb, z1}, kVanGlass);
                else
                    b.quad({xb - 0.012f, yb, z1}, {xt - 0.012f, yt, z1}, {xt - 0.012f, yt, z0}, {xb - 0.012f, yb, z0}, kVanGlass);
            };
            pane(1.3f, 2.3f);
            pane(-0.1f, 1.1f);
            pane(-2.2f, -0.3f);
        }
        b.quad({-0.86f, yb, -2.59f}, {-0.8f, yt, -2.39f}, {0.8f, yt, -2.39f}, {0.86f, yb, -2.59f}, kVanGlass);
        // Dark openings the doors cover: seen when a door stands open.
        const UvRect hole = UvRect::at({17 / 128.0f, 18 / 64.0f});
        // The openings lie 6 mm outside the body's sides, since flush with the paint they would
        // flicker. Both front doors have one, but only the +x side has the opening for the sliding
        // door.
        flank(b, 1.006f, 1.22f, 2.18f, 0.48f, 1.5f, hole);
        flank(b, -1.006f, 1.22f, 2.18f, 0.48f, 1.5f, hole);
        flank(b, 1.006f, -0.13f, 1.13f, 0.48f, 1.5f, hole);
        b.quad({-0.92f, 0.5f, -2.606f}, {-0.92f, 1.5f, -2.606f}, {0.92f, 1.5f, -2.606f}, {0.92f, 0.5f, -2.606f}, hole);
        return b.take();
    });
}

vr::MeshSourceRef vanDoorMesh(Vec3 size, Vec3 centre, bool window) {
    // centre.x is part of the key because two leaves of equal size may hang on opposite sides of
    // their origin, and those need different meshes.
    const std::string key = "van_door" + std::to_string(std::lround(size.x * 100)) + "_" +
                            std::to_string(std::lround(size.y * 100)) + "_" + std::to_string(std::lround(size.z * 100)) +
                            "_" + std::to_string(std::lround(centre.x * 100)) + (window ? "w" : "");
    return cached(key, centre, size, [size, centre, window] {
        MeshBuilder b;
        b.box(centre, size, kVanPaint);
        if (window) {
            // The pane through the leaf's upper quarter, a little thicker so it shows both sides.
            const bool across = size.z < size.x;  // a back door lies across the van
            Vec3 pane = across ? Vec3{size.x * 0.8f, size.y * 0.28f, size.z + 0.02f}
                               : Vec3{size.x + 0.02f, size.y * 0.3f, size.z * 0.8f};
            b.box(centre + Vec3{0, size.y * 0.3f, 0}, pane, kVanGlass);
            b.box(centre + Vec3{0, size.y * 0.05f, 0}, {size.x + 0.01f, 0.05f, size.z + 0.01f}, kVanStripe);
        }
        return b.take();
    });
}

// People ---------------------------------------------------------------------------------------

Appearance appearanceOf(const std::string& who) {
    // FNV-1a over the bytes of the name, with 32-bit wrap-around, so a name gives the same person
    // on every run, which std::hash does not promise. Reading the bytes as unsigned keeps
    // characters above 127 from being sign-extended.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : who) h = (h ^ c) * 16777619u;
    // Mixed, so names a letter apart differ in every field.
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    Appearance a;
    a.skin = static_cast<int>(h % kSkinTones);
    // Each field divides first and then takes the remainder, so they draw on different parts of
    // the hash and a skin tone does not dictate a shirt. For h = 1000 the quotients are 142, 16
    // and 2. The driver flag is left at its default for the caller to set.
    a.shirt = static_cast<int>(h / 7 % kShirts);
    a.trousers = static_cast<int>(h / 61 % kTrousers);
    a.hair = static_cast<int>(h / 401 % kHairs);
    return a;
}

namespace {

// The hip heights have to fit legMesh(): a standing leg ends 0.92 m below the hip, exactly on the
// ground, and a seated one 0.44 m below it, just above the floor.
constexpr float kHipStanding = 0.92f, kHipSeated = 0.45f, kTorso = 0.54f;  // metres

// Works only while the swatches of a group stand next to each other in the enum and i stays below
// the group's size, which the remainders in appearanceOf() ensure.
Swatch offset(Swatch first, int i) { return static_cast<Swatch>(static_cast<int>(first) + i); }

struct Shoulders {
    float y, x;
};
Shoulders shoulders(bool seated) { return {(seated ? kHipSeated : kHipStanding) + kTorso, 0.25f}; }

// A driver wears the driver's shirt whatever a.shirt says, which is why the mesh keys carry a
// separate "d" next to the shirt number.
Swatch shirtOf(const Appearance& a) { return a.driver ? Swatch::DriverShirt : offset(Swatch::Shirt0, a.shirt); }
Swatch trousersOf(const Appearance& a) { return offset(Swatch::Trousers0, a.trousers); }

vr::MeshSourceRef bodyMesh(const Appearance& a, bool seated) {
    // All the choices baked into the geometry are in the key. The numbers are joined without
    // separators, so the key stays unambiguous as long as each of them has a single digit.
    const std::string key = "person_body" + std::to_string(a.skin) + std::to_string(a.shirt) +
                            std::to_string(a.trousers) + std::to_string(a.hair) + (a.driver ? "d" : "") + (seated ? "s" : "");
    const float hip = seated ? kHipSeated : kHipStanding;
    return cached(key, {0, hip + 0.45f, 0}, {0.5f, 0.95f, 0.4f}, [a, hip] {
        MeshBuilder b;
        const UvRect skin = swatchUv(offset(Swatch::Skin0, a.skin));
        const UvRect shirt = swatchUv(shirtOf(a));
        const UvRect trousers = swatchUv(trousersOf(a));
        const UvRect hair = swatchUv(offset(Swatch::Hair0, a.hair));
        b.box({0, hip + 0.02f, 0}, {0.34f, 0.14f, 0.2f}, trousers);
        // Shoulders wider than the waist: the torso tapers down, built upside down.
        b.taperedBox({0, hip + 0.06f + kTorso / 2, 0}, {0.42f, kTorso - 0.06f, 0.24f}, {0.06f, 0.02f}, shirt,
                     Quat::angleAxis(180, {0, 0, 1}));
        const float neck = hip + kTorso;
        b.prism({0, neck + 0.04f, 0}, 0.055f, 0.1f, 5, skin);
        b.taperedBox({0, neck + 0.2f, 0.01f}, {0.22f, 0.24f, 0.24f}, {0.04f, 0.05f}, skin);
        b.taperedBox({0, neck + 0.34f, -0.01f}, {0.24f, 0.07f, 0.26f}, {0.06f, 0.08f}, hair);
        b.box({0, neck + 0.23f, -0.1f}, {0.23f, 0.2f, 0.06f}, hair);
        return b.take();
    });
}


/// Limbs that swing are one mesh for everybody, in the material's colour (`tinted`); still
/// figures bake theirs, hands and all.
vr::MeshSourceRef armMesh(const Appearance& a, bool tinted = false) {
    // The origin is the shoulder and the arm hangs below it, so a plain rotation swings it from
    // the joint. The tinted key leaves out the appearance, so nothing taken from `a` may reach
    // that geometry, or everyone would get the first person's arm.
    const std::string key = tinted ? "person_arm" : "person_arm" + std::to_string(a.skin) + std::to_string(a.shirt) + (a.driver ? "d" : "");
    return cached(key, {0, -0.3f, 0}, {0.14f, 0.62f, 0.14f}, [a, tinted] {
        MeshBuilder b;
        const UvRect skin = swatchUv(tinted ? Swatch::White : offset(Swatch::Skin0, a.skin));
        const UvRect shirt = swatchUv(tinted ? Swatch::White : shirtOf(a));
        b.box({0, -0.15f, 0}, {0.11f, 0.3f, 0.12f}, shirt);
        b.box({0, -0.42f, 0}, {0.085f, 0.26f, 0.095f}, skin);
        b.box({0, -0.59f, 0.01f}, {0.08f, 0.09f, 0.1f}, skin);
        return b.take();
    });
}

vr::MeshSourceRef legMesh(const Appearance& a, bool seated, bool tinted = false) {
    const std::string key = (tinted ? std::string("person_leg") : "person_leg" + std::to_string(a.trousers)) + (seated ? "s" : "");
    return cached(key, {0, -0.45f, seated ? 0.25f : 0.0f}, {0.18f, 0.95f, seated ? 0.7f : 0.3f}, [a, seated, tinted] {
        MeshBuilder b;
        const UvRect trousers = swatchUv(tinted ? Swatch::White : trousersOf(a));
        const UvRect shoe = swatchUv(Swatch::Shoe);
        if (seated) {
            // Seated, the thigh runs forward from the hip at the origin and the shin drops from
            // the knee, which is why the bounds above reach further along z and are shifted
            // forward.
            b.box({0, 0, 0.22f}, {0.15f, 0.15f, 0.46f}, trousers);
            b.box({0, -0.21f, 0.43f}, {0.14f, 0.42f, 0.14f}, trousers);
            b.box({0, -0.4f, 0.48f}, {0.13f, 0.08f, 0.25f}, shoe);
        } else {
            b.box({0, -0.42f, 0}, {0.15f, 0.84f, 0.17f}, trousers);
            b.box({0, -0.88f, 0.04f}, {0.13f, 0.08f, 0.26f}, shoe);
        }
        return b.take();
    });
}

/// The palette in one swatch's colour, for tinted meshes: one material a colour.
const vr::MaterialRef& tint(Swatch s) {
    // The map hands out references that stay valid, because std::map does not move its entries
    // when it grows. A new entry starts out null and is filled on first use. The tinted limbs
    // sample the white swatch, so the material's colour decides how they look.
    static std::map<Swatch, vr::MaterialRef> made;
    auto& m = made[s];
    if (!m) m = vr::makeMaterial("tint" + std::to_string(static_cast<int>(s)), swatchColor(s), palettePicture());
    return m;
}

vr::SceneObject& limb(vr::Engine& e, vr::SceneObject& parent, const char* name, Vec3 at, vr::MeshSourceRef mesh,
                      Swatch colour) {
    vr::SceneObject& o = e.createObject(name, &parent);
    o.setLocalPosition(at);
    auto& r = o.addComponent<vr::MeshRenderer>();
    vr::showMesh(r, std::move(mesh));
    r.material = tint(colour);
    return o;
}

}  // namespace

namespace {

/// A figure that never moves a limb, as one mesh.
vr::MeshSourceRef stillMesh(const Appearance& a, bool seated) {
    const vr::MeshSourceRef body = bodyMesh(a, seated), arm = armMesh(a), leg = legMesh(a, seated);
    const Shoulders s = shoulders(seated);
    const float hip = seated ? kHipSeated : kHipStanding;
    // The body's name is enough for a key: it already holds skin, shirt, trousers, hair, driver
    // and seated, which covers all that the arms and legs depend on. The parts are captured as
    // references, and their data is fetched only when this mesh is made.
    return cached(body->name + "_still", body->center, {0.7f, 1.9f, 0.9f}, [=] {
        MeshBuilder b;
        b.append(body->data());
        const Quat armPose = seated ? Quat::angleAxis(-55, {1, 0, 0}) : Quat::angleAxis(-4, {0, 0, 1});
        b.append(arm->data(), {-s.x, s.y - 0.04f, 0}, armPose);
        b.append(arm->data(), {s.x, s.y - 0.04f, 0}, seated ? armPose : Quat::angleAxis(4, {0, 0, 1}));
        b.append(leg->data(), {-0.1f, hip, 0});
        b.append(leg->data(), {0.1f, hip, 0});
        return b.take();
    });
}

}  // namespace

// A figure that neither swings nor waves becomes one mesh on `o` itself. Otherwise the body goes
// on `o` and four child objects carry the limbs. A seated figure returns before LimbSwing is
// added, so `waving` has no effect on it beyond giving it separate limbs.
void figure(vr::Engine& e, vr::SceneObject& o, const Appearance& a, bool seated, bool waving, bool limbs) {
    auto& body = o.addComponent<vr::MeshRenderer>();
    body.material = paletteMaterial();
    if (!limbs && !waving) {
        vr::showMesh(body, stillMesh(a, seated));
        return;
    }
    vr::showMesh(body, bodyMesh(a, seated));
    const Shoulders s = shoulders(seated);
    const float hip = seated ? kHipSeated : kHipStanding;
    vr::SceneObject& armL = limb(e, o, "arm_l", {-s.x, s.y - 0.04f, 0}, armMesh(a, true), shirtOf(a));
    vr::SceneObject& armR = limb(e, o, "arm_r", {s.x, s.y - 0.04f, 0}, armMesh(a, true), shirtOf(a));
    limb(e, o, "leg_l", {-0.1f, hip, 0}, legMesh(a, seated, true), trousersOf(a));
    limb(e, o, "leg_r", {0.1f, hip, 0}, legMesh(a, seated, true), trousersOf(a));
    if (seated) {
        // Hands forward, on the knees or the wheel.
        const Quat forward = Quat::angleAxis(-55, {1, 0, 0});
        armL.setLocalRotation(forward);
        armR.setLocalRotation(forward);
        return;
    }
    // Added after the limbs, because onStart() looks them up among the children by the names given
    // above.
    auto& swing = o.addComponent<LimbSwing>();
    swing.waving = waving;
}

void LimbSwing::onStart() {
    for (vr::SceneObject* c : object().children()) {
        const std::string& n = c->name();
        // The slot numbers are used as they stand in onUpdate(). Other children are passed over,
        // and onUpdate() tests each slot before use, so a figure lacking a limb still works.
        int i = n == "arm_l" ? 0 : n == "arm_r" ? 1 : n == "leg_l" ? 2 : n == "leg_r" ? 3 : -1;
        if (i >= 0) limbs_[i] = c;
    }
}

void LimbSwing::onUpdate() {
    // The walker is the figure's parent (a passenger, the driver on foot) placed in a frame that
    // stays put: its local position tells the steps, without walking up the hierarchy.
    const vr::SceneObject* walker = object().parent() ? object().parent() : &object();
    const Vec3 at = walker->localPosition();
    if (seen_ && at == last_ && swing_ == 0 && !waving) return;  // standing, limbs at rest
    const float dt = static_cast<float>(engine().time().deltaTime());
    // Distance over the ground only, so a change of height alone takes no steps. The first frame
    // has no earlier position and counts as standing.
    float moved = seen_ ? std::sqrt((at.x - last_.x) * (at.x - last_.x) + (at.z - last_.z) * (at.z - last_.z)) : 0.0f;
    last_ = at;
    seen_ = true;
    if (moved > 1.0f) moved = 0;  // a jump (placed somewhere new), not a step
    // The swing grows while walking and dies away when standing.
    const float target = moved > 1e-4f ? 1.0f : 0.0f;
    const float was = swing_;
    // Closes a share of the gap each frame, about 13% at 60 frames a second. The cap at 1 stops a
    // frame longer than an eighth of a second from overshooting the target.
    swing_ += (target - swing_) * std::min(1.0f, dt * 8);
    // The easing only creeps towards zero, and the early return above needs an exact zero, so
    // small values are cut off here.
    if (swing_ < 1e-3f) swing_ = 0;
    // The phase follows the distance and not the time: one full cycle for each `stride` metres, so
    // the legs keep pace with the ground at any speed.
    phase_ += moved / stride * 2 * vr::kPi;
    // `was` lets the frame in which the swing reaches zero go on, so that the limbs are set to
    // their rest pose once; the frames after it are skipped.
    if (!waving && swing_ == 0 && was == 0) return;
    const float legs = 28.0f * swing_ * std::sin(phase_), arms = 22.0f * swing_ * std::sin(phase_);
    const Vec3 x{1, 0, 0};
    // Each arm turns the same way as the leg on the other side, as in walking: left arm and right
    // leg take the negative angle, right arm and left leg the positive one.
    if (limbs_[0]) limbs_[0]->setLocalRotation(Quat::angleAxis(-arms, x));
    if (limbs_[2]) limbs_[2]->setLocalRotation(Quat::angleAxis(legs, x));
    if (limbs_[3]) limbs_[3]->setLocalRotation(Quat::angleAxis(-legs, x));
    if (!limbs_[1]) return;
    if (waving) {
        // The arm up and out, beckoning to and fro.
        waveTime_ += dt;
        // Measured from the hanging position, the arm moves between 110 and 160 degrees, one sweep
        // to and fro in about a second. It has its own clock, so it goes on when the figure stands
        // still.
        const float sideways = 135.0f + 25.0f * std::sin(waveTime_ * 6.0f);
        // Turns a hanging arm by 90 degrees and looks which side it lands on, then picks the sign
        // that carries the right arm out towards +x, away from the body.
        const float sign = Quat::angleAxis(90, {0, 0, 1}).rotate({0, -1, 0}).x > 0 ? 1.0f : -1.0f;
        limbs_[1]->setLocalRotation(Quat::angleAxis(sign * sideways, {0, 0, 1}));
    } else {
        limbs_[1]->setLocalRotation(Quat::angleAxis(arms, x));
    }
}

// Evening lights --------------------------------------------------------------------------------

void EveningLights::onStart() { render_ = &engine().world<vr::RenderState>(); }

void EveningLights::onUpdate() {
    if (!render_) return;
    const vr::Material* sky = render_->settings().skyMaterial.get();
    // The lamps are touched only when the sky material changes. `seen_` makes the first pass run
    // even if there is no sky, when both pointers could be null. A lamp registered after that pass
    // takes its glow at the next change of sky.
    if (seen_ && sky == sky_) return;
    seen_ = true;
    sky_ = sky;
    // Evening is recognised by the material's name alone, so renaming that sky would leave the
    // lamps dark. No sky at all counts as day.
    const bool evening = sky && sky->name == "sky_evening";
    for (Lamp& l : lamps)
        if (l.material) l.material->emissive = evening ? l.glow : Color{0, 0, 0, 0};
}

// All lamps of a scene gather on one object, found by name and created on the first call. The
// material itself is altered, so everything drawn with it glows, and by day its emissive colour is
// set to zero whatever it was before. If a material is registered twice, the later glow wins.
void glowInEvening(vr::Engine& e, vr::MaterialRef material, Color glow) {
    constexpr const char* kName = "evening_lights";
    vr::SceneObject* host = e.findAny(kName);
    if (!host) host = &e.createObject(kName);
    auto* lights = host->getComponent<EveningLights>();
    if (!lights) lights = &host->addComponent<EveningLights>();
    lights->lamps.push_back({std::move(material), glow});
}

}  // namespace scenes::look
