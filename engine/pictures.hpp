// Pictures drawn in code at start-up, so the game ships no image files: profile avatars, logos
// and flags, sky gradients, van body textures, the splash logo and a few icons. Every function
// is deterministic: the same call gives the same pixels. Sets are named "<kind><index>"
// ("avatar0", "logo3", "flag11"); within a set no two pictures are alike up to kMaxSetSize.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/picture.hpp"
#include "engine/render.hpp"

namespace vr {

inline constexpr int kAvatarSize = 64;   // pixels, square
inline constexpr int kLogoSize = 64;     // pixels, square
inline constexpr int kIconSize = 64;     // pixels, square (coin, lock, tick)
inline constexpr int kSkySize = 64;      // pixels, square
inline constexpr int kFlagWidth = 128, kFlagHeight = 64;
inline constexpr int kWideWidth = 128, kWideHeight = 64;  // van textures, game logo
inline constexpr int kMaxSetSize = 96;   // larger requests are cut to this many

/// A colour as a Picture pixel (0xAABBGGRR), each channel rounded to 8 bits.
std::uint32_t packPixel(Color c);
Color unpackPixel(std::uint32_t pixel);

/// Faces: round head, skin tone, hair colour and style, eyes, shirt, on a coloured tile.
std::vector<PictureRef> makeAvatars(int n);
/// Emblems: a shape in a bright colour on a dark rounded tile.
std::vector<PictureRef> makeLogos(int n);
/// Made-up flags: tricolours, bicolours, crosses, discs, triangles. Twelve designs, then the
/// designs again in other colours.
std::vector<PictureRef> makeFlags(int n);

enum class SkyKind { Clear, Rain, Evening };
struct SkyColors {
    Color top, horizon, bottom;
};
SkyColors skyColors(SkyKind kind);
/// A vertical gradient, top row the zenith, middle row the horizon. Named "sky_clear" and so on.
PictureRef makeSky(SkyKind kind);
/// A sky material carrying both the gradient colours and the picture.
MaterialRef makeSkyMaterial(SkyKind kind);

/// A van's body: paint, windows along the top, a stripe; variants differ in colours ("van0").
PictureRef makeVanTexture(int variant);
/// The splash picture: a van on a road under a sun ("game_logo").
PictureRef makeGameLogo();
PictureRef makeCoinIcon();  // "coin"
PictureRef makeLockIcon();  // "lock"
PictureRef makeTickIcon();  // "tick"
// White glyphs for buttons, tinted by the image's colour.
PictureRef makePlayIcon();      // "play": a triangle pointing right
PictureRef makeBackIcon();      // "back": an arrow pointing left
PictureRef makePauseIcon();     // "pause": two bars
PictureRef makeSettingsIcon();  // "settings": a cog
/// A white disc filling the square, its edge smoothed over a pixel: the corners of rounded
/// rectangles ("disc").
PictureRef makeDisc();
/// Black, opaque in the middle and fading out to clear at the rim: soft shadows ("soft_shadow").
PictureRef makeSoftShadow();
/// The share of makeSoftShadow's radius over which it fades out.
inline constexpr float kSoftShadowFade = 0.7f;

/// Turns of the direction arrow: one picture every 360 / kArrowSteps degrees.
inline constexpr int kArrowSteps = 36;
/// A white arrow on a clear tile, pointing up turned `step` steps clockwise ("arrow0" ...);
/// any step folds onto 0 .. kArrowSteps - 1. White, so an Image's colour tints it.
PictureRef makeArrowIcon(int step);
/// A small map: a dark rounded tile with a road along `points` (pixels from the top-left, in
/// order). The name says which map it is; the same name always gives the first picture made.
PictureRef makeMapPicture(std::string name, int size, std::vector<Vec2> points);

}  // namespace vr
