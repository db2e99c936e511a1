// The frame-budget decisions of the scene renderer, without a window.
#include "desktop/render_budget.hpp"

#include <gtest/gtest.h>

namespace vr::testing {
namespace {

using namespace vr::desktop;

// Level 0 is the finest and kRoundDetailLevels - 1 the coarsest, so a larger number means less
// detail. The arguments are size, distance, field of view in degrees and picture height in pixels.
TEST(RoundDetailTest, FollowsTheSizeOnScreenAndNothingElse) {
    // A head (0.15 m) on 720 pixels at 60 degrees: fine up close, coarsest far off.
    EXPECT_EQ(roundDetailFor(0.15f, 0.5f, 60, 720), 0);
    EXPECT_EQ(roundDetailFor(0.15f, 200, 60, 720), kRoundDetailLevels - 1);
    int last = 0;
    for (float d = 0.5f; d < 300; d *= 1.3f) {
        // Neighbouring distances may share a level, hence the test for not less rather than
        // greater.
        const int level = roundDetailFor(0.3f, d, 60, 720);
        EXPECT_GE(level, last) << "at " << d << " m: never finer further away";
        last = level;
    }
    // Twice the size twice as far, or twice the pixels twice as far: the same level.
    for (float d : {1.0f, 4.0f, 16.0f, 64.0f}) {
        // Only size over distance counts: 0.3 at 4 m and 0.6 at 8 m both give 0.075. Doubling a
        // float is exact, so rounding cannot push one side over a level boundary.
        EXPECT_EQ(roundDetailFor(0.3f, d, 60, 720), roundDetailFor(0.6f, 2 * d, 60, 720));
        EXPECT_EQ(roundDetailFor(0.3f, d, 60, 720), roundDetailFor(0.3f, 2 * d, 60, 1440));
    }
    // Zero distance has no finite size on screen, so it needs a defined answer: the finest level.
    EXPECT_EQ(roundDetailFor(0.3f, 0, 60, 720), 0) << "at the eye";
    EXPECT_EQ(roundDetailFor(0, 5, 60, 720), kRoundDetailLevels - 1) << "no size";
}

TEST(DepthBandTest, NearBandsFirstAndWhatSurroundsTheEyeFirstOrLast) {
    for (bool flat : {false, true}) {
        EXPECT_LT(depthBand(5, 1, flat), depthBand(60, 1, flat));
        // Far bands may coincide, so 60 m and 500 m need only be in order, while 5 m and 60 m must
        // differ.
        EXPECT_LE(depthBand(60, 1, flat), depthBand(500, 1, flat));
        EXPECT_LE(depthBand(1, 0.5f, flat), depthBand(5, 1, flat));
    }
    // Radius 500 at distance 3 encloses the eye. Flat things like this go in the last band, behind
    // even a small object 500 m off.
    EXPECT_EQ(depthBand(3, 500, true), kDepthBands - 1) << "a ground plane under the camera";
    EXPECT_LT(depthBand(500, 1, true), depthBand(3, 500, true));
    // The eye is inside this one too (3 is less than 150), but as it is not flat it sorts after
    // small things at 5 m and before those at 60 m.
    EXPECT_LT(depthBand(5, 1, false), depthBand(3, 150, false)) << "a block of buildings round the camera";
    EXPECT_LT(depthBand(3, 150, false), depthBand(60, 1, false));
}

TEST(UnderShadowMapTest, WhatTheMapSeesAlongTheLightAndNothingBeyondItsSquare) {
    // A 40 m map round the origin, the sun 45 degrees up from the south: the map's square lies
    // stretched along z on the ground.
    const Quat light = Quat::lookRotation(Vec3{0, -1, 1}.normalized());
    // The offset across the light, less the radius, must be within 40. On the ground along z that
    // offset is z times 0.707: 50 gives 35, 70 gives 49. Sideways nothing shrinks: 45 - 1 misses,
    // 45 - 6 = 39 reaches in.
    struct Case {
        Vec3 centre;
        float radius;
        bool under;
        const char* what;
    } cases[] = {
        {{0, 0, 0}, 1, true, "the centre"},
        {{0, 0, 50}, 1, true, "50 m down-sun on the ground: 35 m from the centre across the light"},
        {{0, 0, 70}, 1, false, "70 m down-sun: beyond the square"},
        {{45, 0, 0}, 1, false, "45 m to the side"},
        {{45, 0, 0}, 6, true, "a big slab there reaches in"},
        {{0, 0, 300}, 270, true, "a ground plane round it all"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(underShadowMap(c.centre, c.radius, {0, 0, 0}, 40, light), c.under) << c.what;
}

// Poses made here differ only in their first number, so equal x means an unmoved caster.
CasterPose at(float x) { return {{x, 0, 0, 0, 0, 0, 1, 1, 1, 1}}; }

TEST(StillCastersTest, OneMoveMakesACasterMovingUntilTheLevelChanges) {
    StillCasters still;
    int a = 0, b = 0;
    // Casters are told apart by address, so the ints serve only as identities. The last argument
    // is a rising frame number.
    EXPECT_TRUE(still.still(&a, at(1), 1));
    EXPECT_TRUE(still.still(&a, at(1), 2));
    EXPECT_FALSE(still.still(&a, at(2), 3));
    EXPECT_FALSE(still.still(&a, at(2), 4)) << "stopping again does not make it still";
    EXPECT_FALSE(still.still(&a, at(1), 5)) << "nor going back to where it was";
    EXPECT_TRUE(still.still(&b, at(7), 5));
    still.forget();
    EXPECT_TRUE(still.still(&a, at(9), 6));
}

TEST(StillCastersTest, PruneDropsWhatWasNotSeen) {
    StillCasters still;
    int a = 0, b = 0;
    still.still(&a, at(1), 1);
    still.still(&b, at(1), 1);
    still.still(&a, at(1), 2);
    // b was last seen in frame 1 and goes; a was seen in frame 2 and stays.
    still.prune(2);
    EXPECT_EQ(still.size(), 1u);
    // The pose differs from b's earlier one, so a surviving record would have made this false.
    EXPECT_TRUE(still.still(&b, at(5), 3)) << "back after it was dropped: a new caster";
}

TEST(CasterSetTest, NamesWhichCastersNotTheirOrder) {
    int a = 0, b = 0, c = 0;
    CasterSet x, y, z;
    x.add(&a);
    x.add(&b);
    y.add(&b);
    y.add(&a);
    z.add(&a);
    EXPECT_EQ(x.value(), y.value());
    EXPECT_NE(x.value(), z.value());
    z.add(&c);
    // Both sets now hold two casters, so the value must depend on which they are, not just how
    // many.
    EXPECT_NE(x.value(), z.value());
    EXPECT_NE(CasterSet{}.value(), z.value());
}

TEST(StaticShadowCacheTest, IsDrawnAgainOnlyWhenSomethingItShowsChanged) {
    StaticShadowCache cache;
    const StaticShadowCache::Key key{Vec3{0.1f, -1, 0.2f}.normalized(), 3, 42, 1024};
    const Vec3 centre{10, 0, 20};
    EXPECT_TRUE(cache.stale(key, centre)) << "nothing drawn yet";
    EXPECT_TRUE(cache.offCentre(centre, 30));
    cache.drawn(key, centre);
    EXPECT_FALSE(cache.stale(key, centre));
    EXPECT_FALSE(cache.offCentre(centre + Vec3{20, 50, 0}, 30)) << "within reach; height does not count";
    // 25 along both axes is 35 m away on the ground, past the reach of 30 although neither axis
    // alone is.
    EXPECT_TRUE(cache.offCentre(centre + Vec3{25, 0, 25}, 30));

    struct Case {
        const char* what;
        StaticShadowCache::Key key;
        Vec3 centre;
    };
    // Each case differs from what was drawn in one respect. The last moves the centre by 1 m, well
    // within reach, and is stale all the same: any new centre means drawing again, and offCentre
    // tells when one is due.
    const Case changes[] = {
        {"the sun turned a degree", {Quat::euler(1, 0, 0).rotate(key.sunDir), 3, 42, 1024}, centre},
        {"another level", {key.sunDir, 4, 42, 1024}, centre},
        {"a still caster moved or went", {key.sunDir, 3, 43, 1024}, centre},
        {"another resolution", {key.sunDir, 3, 42, 2048}, centre},
        {"re-centred", key, centre + Vec3{1, 0, 0}},
    };
    for (const Case& c : changes) EXPECT_TRUE(cache.stale(c.key, c.centre)) << c.what;
    cache.invalidate();
    // The same key and centre were fresh after drawing, so only the invalidation can make them
    // stale.
    EXPECT_TRUE(cache.stale(key, centre));
}

}  // namespace
}  // namespace vr::testing
