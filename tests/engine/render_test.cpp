/*
 * Checks the data that drawing works from: colours, cameras, lights, quality presets, generated
 * pictures and meshes. The component tests create objects in the fixture's engine and read them
 * back through RenderState, whose lists follow enabling and disabling at once, while destroyed
 * objects leave them after step(). The picture tests call the make functions directly and compare
 * packed pixels. The mesh tests mostly check geometric rules, such as winding, normals and extent,
 * instead of stored coordinates.
 */
#include <algorithm>
#include <functional>
#include <set>

#include "engine/mesh.hpp"
#include "engine/pictures.hpp"
#include "engine/render.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

// Compares addresses, so it finds this very component and not an equal one.
template <class T>
bool contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Colours ------------------------------------------------------------------------------------

TEST(ColorTest, FromBytesDividesBy255Exactly) {
    // Expected values as colour tables print them: each the float nearest to byte / 255.
    struct Case {
        // An int, so that values outside a byte can be tried: 300 is held at 255 and -4 at 0.
        int byte;
        float value;
    } cases[] = {{0, 0.0f},           {90, 90.0f / 255.0f}, {94, 0.36862746f}, {106, 0.41568628f},
                 {125, 0.49019608f},  {188, 0.7372549f},    {214, 0.8392157f}, {229, 0.8980392f},
                 {244, 0.95686275f},  {255, 1.0f},          {300, 1.0f},       {-4, 0.0f}};
    // Floats are compared exactly on purpose. Multiplying by a rounded 1/255 could give a
    // neighbouring float, which a tolerance would hide.
    for (auto [byte, value] : cases) {
        Color c = Color::fromBytes(byte, byte, byte, byte);
        EXPECT_EQ(c.r, value) << byte;
        EXPECT_EQ(c.a, value) << byte;
    }
    EXPECT_EQ(Color::fromBytes(217, 201, 185),
              (Color{0.8509804f, 0.7882353f, 0.7254902f, 1.0f}));
    // Alpha is 255 when left out, so a colour given by three bytes is opaque.
    EXPECT_EQ(Color::fromBytes(1, 2, 3).a, 1.0f);
}

// Cameras ------------------------------------------------------------------------------------

class RenderTest : public EngineTest {
protected:
    RenderState& render() { return engine.world<RenderState>(); }

    // Adds a camera on an object of its own and remembers it in creation order, which is what the
    // expected indices in the tests refer to.
    Camera& camera(int priority) {
        auto& c = engine.createObject("cam" + std::to_string(cams.size())).addComponent<Camera>();
        c.priority = priority;
        cams.push_back(&c);
        return c;
    }
    // Plain pointers to components that live in the engine. They must be dropped once their
    // objects have been destroyed.
    std::vector<Camera*> cams;
};

TEST_F(RenderTest, ActiveCameraIsHighestPriorityThenLastEnabled) {
    using Arrange = std::function<void(std::vector<Camera*>&)>;
    // Each row creates cameras with the listed priorities, changes them through arrange, and names
    // the one that should win. The row that raises a priority to 9 afterwards shows that
    // priorities are compared when asked, not when the camera is registered.
    struct Case {
        const char* name;
        std::vector<int> priorities;
        Arrange arrange;
        int expected;  // index into the cameras, -1 for none
    } cases[] = {
        {"no camera", {}, [](auto&) {}, -1},
        {"highest priority", {0, 5, 2}, [](auto&) {}, 1},
        {"disabled one skipped", {0, 5, 2}, [](auto& c) { c[1]->setEnabled(false); }, 2},
        {"inactive object skipped", {0, 5, 2}, [](auto& c) { c[1]->object().setActive(false); }, 2},
        {"tie goes to the later", {3, 3}, [](auto&) {}, 1},
        {"re-enabling makes it the later",
         {3, 3},
         [](auto& c) {
             // Going off and on again moves the camera behind the other in enabling order, so it
             // wins the tie that it would otherwise lose.
             c[0]->setEnabled(false);
             c[0]->setEnabled(true);
         },
         0},
        {"priority read when asked", {0, 5}, [](auto& c) { c[0]->priority = 9; }, 0},
        {"all off",
         {1, 2},
         [](auto& c) {
             c[0]->setEnabled(false);
             c[1]->object().setActive(false);
         },
         -1},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The order matters: destroy the objects, let step() end the frame so that they really go,
        // and only then forget the pointers. Without the step the old cameras could still compete
        // in the next row.
        for (auto* c : cams) engine.destroy(c->object());
        step();
        cams.clear();
        for (int p : tc.priorities) camera(p);
        tc.arrange(cams);
        Camera* want = tc.expected < 0 ? nullptr : cams[static_cast<std::size_t>(tc.expected)];
        EXPECT_EQ(render().activeCamera(), want);
        // No camera but the winner may report that it is rendering, and with no winner none may.
        for (auto* c : cams) EXPECT_EQ(c->isRendering(), c == want) << c->object().name();
    }
}

TEST_F(RenderTest, CameraDefaults) {
    Camera& c = camera(0);
    EXPECT_EQ(c.fieldOfView, 60.0f);
    EXPECT_EQ(c.nearClip, 0.3f);
    EXPECT_EQ(c.farClip, 1000.0f);
}

// Registration -------------------------------------------------------------------------------

TEST_F(RenderTest, ListsFollowEnableDisableAndDestroy) {
    SceneObject& parent = engine.createObject("parent");
    SceneObject& o = engine.createObject("o", &parent);
    auto& light = o.addComponent<Light>();
    auto& mesh = o.addComponent<MeshRenderer>();
    auto& rain = o.addComponent<ParticleEffect>();
    auto& cam = o.addComponent<Camera>();
    // Checks all four lists together, so that each kind of component is held to the same rules at
    // each stage below.
    auto registered = [&](bool want) {
        EXPECT_EQ(contains(render().lights(), &light), want);
        EXPECT_EQ(contains(render().renderers(), &mesh), want);
        EXPECT_EQ(contains(render().effects(), &rain), want);
        EXPECT_EQ(contains(render().cameras(), &cam), want);
    };
    // Adding a component to an active object registers it immediately; no step() is needed.
    registered(true);
    EXPECT_TRUE(rain.playing);

    for (Component* c : std::initializer_list<Component*>{&light, &mesh, &rain, &cam})
        c->setEnabled(false);
    registered(false);
    // Disabling an effect stops it as well as removing it from the list, and enabling starts it
    // again by default.
    EXPECT_FALSE(rain.playing);
    for (Component* c : std::initializer_list<Component*>{&light, &mesh, &rain, &cam})
        c->setEnabled(true);
    registered(true);
    EXPECT_EQ(render().lights().size(), 1u);  // no double entries

    // The components sit on the child, so this shows that switching off a parent reaches down the
    // hierarchy.
    parent.setActive(false);
    registered(false);
    parent.setActive(true);
    registered(true);

    // Belongs to another object and must still be in the list after the parent and its child are
    // gone.
    auto& other = engine.createObject("other").addComponent<MeshRenderer>();
    engine.destroy(parent);
    registered(true);  // destruction takes effect at the end of the frame
    step();
    EXPECT_TRUE(render().lights().empty());
    EXPECT_EQ(render().renderers(), (std::vector<MeshRenderer*>{&other}));
    EXPECT_TRUE(render().effects().empty());
    EXPECT_TRUE(render().cameras().empty());
}

TEST_F(RenderTest, EffectThatDoesNotPlayOnEnableWaitsToBeStarted) {
    SceneObject& o = engine.createObject("fireworks");
    // The object is off while the effect is added, which leaves time to clear playOnEnable before
    // the effect is first enabled.
    o.setActive(false);
    auto& fx = o.addComponent<ParticleEffect>();
    fx.playOnEnable = false;
    o.setActive(true);
    EXPECT_FALSE(fx.playing);
    // Being listed and playing are separate: an enabled effect is registered even while it waits.
    EXPECT_TRUE(contains(render().effects(), &fx));
}

TEST_F(RenderTest, SceneLoadResetsSettingsAndKeepsKeptAliveCameras) {
    Camera* kept = nullptr;
    engine.registerScene(0, "first", [&](Engine& e) {
        SceneObject& keeper = e.createObject("keeper");
        // Marks the object to outlive its scene. The scenery beside it is not marked and has to go
        // with the first scene.
        e.keepAlive(keeper);
        kept = &keeper.addComponent<Camera>();
        e.createObject("scenery").addComponent<MeshRenderer>();
        auto& s = e.world<RenderState>().settings();
        s.fog = true;
        s.fogDensity = 0.002f;
        s.skyMaterial = makeSkyMaterial(SkyKind::Rain);
    });
    engine.registerScene(1, "second", [](Engine&) {});
    engine.loadScene(0);
    step();
    EXPECT_EQ(render().renderers().size(), 1u);
    EXPECT_NE(render().describe().find("fog=on"), std::string::npos) << render().describe();
    // The space after the number is part of the check: it rules out further digits, such as
    // 0.0020000001.
    EXPECT_NE(render().describe().find("fogDensity=0.002 "), std::string::npos);
    EXPECT_NE(render().describe().find("sky=sky_rain"), std::string::npos);

    // The second scene creates nothing, so whatever is still there afterwards came through from
    // the first.
    engine.loadScene(1);
    step();
    EXPECT_TRUE(render().renderers().empty());
    // The same camera object survives, still registered and still active, while the settings go
    // back to no fog and no sky.
    EXPECT_EQ(render().activeCamera(), kept);
    EXPECT_FALSE(render().settings().fog);
    EXPECT_EQ(render().settings().skyMaterial, nullptr);
    EXPECT_NE(render().describe().find("sky=none"), std::string::npos);
}

TEST_F(RenderTest, SunIsTheBrightestDirectionalLight) {
    // Each call makes a separate object, so one light can be switched off without touching the
    // others.
    auto light = [&](LightType type, float intensity) -> Light& {
        auto& l = engine.createObject("light").addComponent<Light>();
        l.type = type;
        l.intensity = intensity;
        return l;
    };
    EXPECT_EQ(render().sun(), nullptr);
    // The strongest light of all, but a point light, so it must not count as the sun.
    light(LightType::Point, 8);
    Light& dim = light(LightType::Directional, 1);
    EXPECT_EQ(render().sun(), &dim);
    Light& flash = light(LightType::Directional, 3);
    // As strong as flash but registered later. Lights of equal intensity are settled in favour of
    // the first, the opposite of the rule for cameras.
    light(LightType::Directional, 3);
    EXPECT_EQ(render().sun(), &flash);  // first of equals
    flash.object().setActive(false);
    EXPECT_NE(render().sun(), &flash);
}

TEST_F(RenderTest, MeshRendererWorldScaleMultipliesDownTheHierarchy) {
    SceneObject& root = engine.createObject("root");
    root.setLocalScale({2, 1, 3});
    SceneObject& child = engine.createObject("child", &root);
    child.setLocalScale({0.5f, 4, 1});
    child.setLocalPosition({1, 0, 0});
    auto& mesh = child.addComponent<MeshRenderer>();
    mesh.center = {0, 1, 0};
    // Scales multiply axis by axis: 2 x 0.5, 1 x 4 and 3 x 1 give (1, 4, 3).
    EXPECT_EQ(mesh.worldScale(), (Vec3{1, 4, 3}));
    // The child's x of 1 is stretched by the root's 2. The mesh centre's y of 1 is stretched by
    // the combined scale of 4.
    Vec3 c = mesh.worldCenter();
    EXPECT_FLOAT_EQ(c.x, 2);
    EXPECT_FLOAT_EQ(c.y, 4);
}

// Quality ------------------------------------------------------------------------------------

TEST_F(RenderTest, QualityPresetsRiseFromLowestToHighestAndClamp) {
    // Neighbouring levels are compared, and that is enough to put the whole range in order. Equal
    // values are allowed between neighbours; the checks after the loop require a real difference
    // between the two ends.
    for (int level = 0; level + 1 < kQualityLevels; ++level) {
        SCOPED_TRACE(level);
        const QualityPreset& lo = qualityPreset(level);
        const QualityPreset& hi = qualityPreset(level + 1);
        EXPECT_LE(lo.shadows, hi.shadows);
        EXPECT_LE(lo.shadowResolution, hi.shadowResolution);
        EXPECT_LE(lo.drawDistanceFactor, hi.drawDistanceFactor);
        EXPECT_LE(lo.antialiasing, hi.antialiasing);
        EXPECT_LE(lo.particleDensity, hi.particleDensity);
        // Shadows are on exactly when they have a resolution, so neither value can be changed
        // alone.
        EXPECT_EQ(lo.shadows, lo.shadowResolution > 0);
    }
    const QualityPreset& lowest = qualityPreset(0);
    const QualityPreset& highest = qualityPreset(kQualityLevels - 1);
    EXPECT_FALSE(lowest.shadows);
    EXPECT_TRUE(highest.shadows);
    EXPECT_LT(lowest.drawDistanceFactor, highest.drawDistanceFactor);
    EXPECT_LT(lowest.particleDensity, highest.particleDensity);
    EXPECT_EQ(highest.drawDistanceFactor, 1.0f);
    EXPECT_EQ(highest.particleDensity, 1.0f);

    // Addresses are compared: a level outside the range gives the entry at the nearer end itself,
    // not a copy with the same values.
    EXPECT_EQ(&qualityPreset(-1), &lowest);
    EXPECT_EQ(&qualityPreset(7), &highest);
    EXPECT_EQ(&render().quality(), &lowest);  // not chosen yet
    engine.setQualityLevel(2, true);
    EXPECT_EQ(&render().quality(), &qualityPreset(2));
}

// Pictures -----------------------------------------------------------------------------------

std::uint32_t at(const Picture& p, int x, int y) {
    return p.pixelData()[static_cast<std::size_t>(y * p.width + x)];
}

void expectSameSet(const std::vector<PictureRef>& a, const std::vector<PictureRef>& b) {
    // Must come first, because the loop indexes both lists by the length of the first one.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->name, b[i]->name);
        // Written as a plain comparison so that a failure names the picture instead of listing
        // pixels.
        EXPECT_TRUE(a[i]->pixelData() == b[i]->pixelData()) << a[i]->name << " differs between calls";
    }
}

TEST(PicturesTest, SetsAreDeterministicSizedNamedAndDistinct) {
    struct Case {
        const char* prefix;
        // The function that makes a set of the given length, which lets the three kinds share one
        // loop.
        std::vector<PictureRef> (*make)(int);
        int width, height;
    } cases[] = {
        {"avatar", makeAvatars, kAvatarSize, kAvatarSize},
        {"logo", makeLogos, kLogoSize, kLogoSize},
        {"flag", makeFlags, kFlagWidth, kFlagHeight},
    };
    for (auto& tc : cases) {
        SCOPED_TRACE(tc.prefix);
        auto set = tc.make(kMaxSetSize);
        ASSERT_EQ(set.size(), static_cast<std::size_t>(kMaxSetSize));
        expectSameSet(set, tc.make(kMaxSetSize));
        // Holds the pixels of the pictures seen so far; insert reports false when an identical
        // picture is already in it.
        std::set<std::vector<std::uint32_t>> seen;
        for (std::size_t i = 0; i < set.size(); ++i) {
            const Picture& p = *set[i];
            EXPECT_EQ(p.name, tc.prefix + std::to_string(i));
            EXPECT_EQ(p.width, tc.width);
            EXPECT_EQ(p.height, tc.height);
            ASSERT_EQ(p.pixelData().size(), static_cast<std::size_t>(p.width * p.height));
            EXPECT_TRUE(seen.insert(p.pixelData()).second) << p.name << " repeats an earlier picture";
        }
        // Zero and negative lengths give an empty set, and a length above kMaxSetSize is cut down
        // to it.
        EXPECT_TRUE(tc.make(0).empty());
        EXPECT_TRUE(tc.make(-3).empty());
        EXPECT_EQ(tc.make(kMaxSetSize + 50).size(), static_cast<std::size_t>(kMaxSetSize));
        // A short set is the start of a long one.
        expectSameSet(tc.make(3), {set.begin(), set.begin() + 3});
    }
}

TEST(PicturesTest, AvatarIsAFaceOnAnOpaqueTile) {
    PictureRef avatar = makeAvatars(1)[0];
    const Picture& a = *avatar;
    // Alpha is the top byte of a packed pixel, so shifting by 24 leaves it alone.
    EXPECT_EQ(at(a, 32, 32) >> 24, 0xffu);  // face
    EXPECT_EQ(at(a, 10, 40) >> 24, 0xffu);  // tile
    EXPECT_EQ(at(a, 0, 0) >> 24, 0u);       // outside the rounded corner
    EXPECT_NE(at(a, 32, 32), at(a, 10, 40));
}

TEST(PicturesTest, SkyRunsFromTopColourThroughHorizonToBottom) {
    for (SkyKind kind : {SkyKind::Clear, SkyKind::Rain, SkyKind::Evening}) {
        PictureRef sky = makeSky(kind);
        SkyColors s = skyColors(kind);
        ASSERT_EQ(sky->width, kSkySize);
        ASSERT_EQ(sky->height, kSkySize);
        // The first and last rows must match their colours exactly, while the middle row need only
        // come within 0.05 of the horizon colour.
        EXPECT_EQ(at(*sky, 5, 0), packPixel(s.top));
        EXPECT_EQ(at(*sky, 5, kSkySize - 1), packPixel(s.bottom));
        Color mid = unpackPixel(at(*sky, 5, kSkySize / 2));
        EXPECT_NEAR(mid.r, s.horizon.r, 0.05f);
        EXPECT_NEAR(mid.b, s.horizon.b, 0.05f);
        MaterialRef m = makeSkyMaterial(kind);
        EXPECT_EQ(m->name, sky->name);
        // The texture is tested before it is used, so a material without one fails the check
        // instead of crashing the test.
        EXPECT_TRUE(m->mainTexture && m->mainTexture->pixelData() == sky->pixelData());
        EXPECT_EQ(m->skyHorizon, s.horizon);
    }
    EXPECT_NE(makeSky(SkyKind::Clear)->name, makeSky(SkyKind::Rain)->name);
}

TEST(PicturesTest, SinglePicturesHaveTheirSizesAndShapes) {
    struct Case {
        PictureRef picture;
        const char* name;
        int width, height;
    } cases[] = {
        {makeVanTexture(0), "van0", kWideWidth, kWideHeight},
        {makeGameLogo(), "game_logo", kWideWidth, kWideHeight},
        {makeCoinIcon(), "coin", kIconSize, kIconSize},
        {makeLockIcon(), "lock", kIconSize, kIconSize},
        {makeTickIcon(), "tick", kIconSize, kIconSize},
    };
    for (auto& tc : cases) {
        EXPECT_EQ(tc.picture->name, tc.name);
        EXPECT_EQ(tc.picture->width, tc.width);
        EXPECT_EQ(tc.picture->height, tc.height);
        EXPECT_EQ(tc.picture->pixelData().size(), static_cast<std::size_t>(tc.width * tc.height));
    }
    // Icons sit on a clear background.
    for (PictureRef icon : {makeCoinIcon(), makeLockIcon(), makeTickIcon()})
        EXPECT_EQ(at(*icon, 0, 0), 0u) << icon->name;
    // Looks at one point on the coin and asks only that red clearly exceeds blue, which leaves the
    // exact shade free to change.
    Color gold = unpackPixel(at(*makeCoinIcon(), 32, 26));
    EXPECT_GT(gold.r, gold.b + 0.5f);
    EXPECT_EQ(makeGameLogo()->pixelData(), makeGameLogo()->pixelData());

    // A set keeps one copy of equal pictures, so six entries mean that the six variants all look
    // different.
    std::set<std::vector<std::uint32_t>> vans;
    for (int v = 0; v < 6; ++v) vans.insert(makeVanTexture(v)->pixelData());
    EXPECT_EQ(vans.size(), 6u);
    // A negative variant is accepted and still gives a picture of full size.
    EXPECT_EQ(makeVanTexture(-1)->pixelData().size(), static_cast<std::size_t>(kWideWidth * kWideHeight));
}

TEST(PicturesTest, TheArrowTurnsClockwiseByItsStepAndTheMapDrawsItsRoad) {
    // Up at step 0, right a quarter turn on, down half a turn on; any step folds round.
    auto alpha = [](const PictureRef& p, int x, int y) { return unpackPixel(at(*p, x, y)).a; };
    // A quarter turn in steps. The point (32, 8) lies 24 above the centre (32, 32); turned
    // clockwise it comes to (56, 32) and then to (32, 56), the points sampled below.
    const int quarter = kArrowSteps / 4;
    EXPECT_GT(alpha(makeArrowIcon(0), 32, 8), 0.9f);
    EXPECT_LT(alpha(makeArrowIcon(0), 56, 32), 0.1f);
    EXPECT_GT(alpha(makeArrowIcon(quarter), 56, 32), 0.9f);
    EXPECT_GT(alpha(makeArrowIcon(2 * quarter), 32, 56), 0.9f);
    // Compares the references, so a step that folds round gives the very same picture and not a
    // second one that looks alike.
    EXPECT_EQ(makeArrowIcon(-quarter), makeArrowIcon(3 * quarter));
    EXPECT_EQ(makeArrowIcon(kArrowSteps + 1)->name, "arrow1");

    // The road runs up from (20, 80) to (20, 20) and then right to (80, 20). The sample at (20,
    // 50) is halfway along the first leg, and (60, 60) is well away from both.
    PictureRef map = makeMapPicture("map_test", 100, {{20, 80}, {20, 20}, {80, 20}});
    EXPECT_EQ(map->width, 100);
    Color road = unpackPixel(at(*map, 20, 50)), ground = unpackPixel(at(*map, 60, 60));
    EXPECT_GT(road.r, ground.r + 0.5f);
    EXPECT_GT(ground.a, 0.5f);  // a tile, not a hole in the screen
}

TEST(PicturesTest, APictureIsMadeOncePerProcessAndDrawnOnlyWhenAsked) {
    PictureRef van = makeVanTexture(4242);  // a variant no other test asks for
    EXPECT_EQ(makeVanTexture(4242), van);   // the same picture: a renderer keys on it
    EXPECT_EQ(van->name, "van4242");
    EXPECT_EQ(van->width, kWideWidth);  // its size is known before its pixels
    EXPECT_EQ(van->height, kWideHeight);
    ASSERT_TRUE(van->drawn);
    // Has to be checked before pixelData, since that call is what draws the picture. Reading the
    // name and size above must not have done so.
    EXPECT_FALSE(van->drawn->made());
    EXPECT_EQ(van->pixelData().size(), static_cast<std::size_t>(kWideWidth * kWideHeight));
    EXPECT_TRUE(van->drawn->made());
}

TEST(PicturesTest, PixelPackingIsRgbaLowByteFirst) {
    EXPECT_EQ(packPixel(Color::fromBytes(1, 2, 3, 4)), 0x04030201u);
    // Red 2 is held at 1 and gives ff in the lowest byte, green -1 gives 00, blue 0.5 x 255 =
    // 127.5 rounds up to 80 in hexadecimal, and alpha gives ff at the top.
    EXPECT_EQ(packPixel({2, -1, 0.5f, 1}), 0xff8000ffu);  // clamped, rounded
    EXPECT_EQ(unpackPixel(0x04030201u), Color::fromBytes(1, 2, 3, 4));
}

// Meshes -------------------------------------------------------------------------------------

struct MeshCase {
    MeshKind kind;
    const char* name;
};
// MeshKind::Custom is left out because makeMesh gives no triangles for it.
constexpr MeshCase kKinds[] = {{MeshKind::Box, "box"},       {MeshKind::Plane, "plane"},
                               {MeshKind::Sphere, "sphere"}, {MeshKind::Cylinder, "cylinder"},
                               {MeshKind::Capsule, "capsule"}, {MeshKind::Wheel, "wheel"}};

TEST(MeshTest, EveryShapeIsConsistentUnitNormalledOutwardAndFillsItsBox) {
    // Uneven sizes bring out normals that were scaled like positions, and the negative width
    // checks that a mirrored size does not turn the triangles inside out.
    const Vec3 sizes[] = {{1, 1, 1}, {2, 1, 0.5f}, {0.5f, 1.8f, 0.5f}, {1, 0.2f, 1}, {-1, 1, 1}};
    for (auto [kind, name] : kKinds)
        for (Vec3 size : sizes) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(size.x) + "," +
                         std::to_string(size.y) + "," + std::to_string(size.z));
            MeshData m = makeMesh(kind, size);
            ASSERT_FALSE(m.vertices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            // Stops the test before the loops below use an index beyond the vertices.
            for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());

            Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
            for (const MeshVertex& v : m.vertices) {
                ASSERT_NEAR(v.normal.length(), 1.0f, 1e-5f);
                EXPECT_TRUE(v.uv.x >= 0 && v.uv.x <= 1 && v.uv.y >= 0 && v.uv.y <= 1);
                lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
                      std::min(lo.z, v.position.z)};
                hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
                      std::max(hi.z, v.position.z)};
            }
            // The mesh is centred on the origin and reaches half the size each way, so a height of
            // 1.8 runs from -0.9 to 0.9. The sign of the size is ignored.
            Vec3 half{std::abs(size.x) / 2, std::abs(size.y) / 2, std::abs(size.z) / 2};
            // A plane has no thickness, whatever height is asked for.
            if (kind == MeshKind::Plane) half.y = 0;
            for (auto [l, h, want] : {std::tuple{lo.x, hi.x, half.x}, std::tuple{lo.y, hi.y, half.y},
                                      std::tuple{lo.z, hi.z, half.z}}) {
                // Both ends of each axis must be reached, not merely kept within, so a shape that
                // is too small fails too.
                EXPECT_NEAR(l, -want, 1e-5f);
                EXPECT_NEAR(h, want, 1e-5f);
            }

            // Winding agrees with the normals, and both point away from the (convex) middle.
            for (std::size_t t = 0; t < m.indices.size(); t += 3) {
                const MeshVertex& a = m.vertices[m.indices[t]];
                const MeshVertex& b = m.vertices[m.indices[t + 1]];
                const MeshVertex& c = m.vertices[m.indices[t + 2]];
                // The cross product of two edges is as long as twice the triangle's area, so a
                // length near zero means corners that coincide or lie on one line.
                Vec3 face = cross(b.position - a.position, c.position - a.position);
                ASSERT_GT(face.length(), 1e-9f) << "degenerate triangle " << t / 3;
                // On curved shapes the corners have different normals. Their sum gives a common
                // direction, and only the sign of the product is used, so it need not have length
                // one.
                Vec3 n = a.normal + b.normal + c.normal;
                ASSERT_GT(dot(face, n), 0) << "triangle " << t / 3 << " winds inward";
                Vec3 centroid = (a.position + b.position + c.position) / 3;
                // For a shape around the origin the centroid itself points outward. A plane's
                // centroids lie in the plane and would say nothing, so up is used instead.
                Vec3 away = kind == MeshKind::Plane ? Vec3{0, 1, 0} : centroid;
                ASSERT_GT(dot(n, away), 0) << "triangle " << t / 3 << " faces inward";
            }
        }
}

TEST(MeshTest, CountsAndCurvedNormals) {
    MeshData box = makeMesh(MeshKind::Box);
    // Six faces with four vertices each: a corner is shared by three faces and needs a separate
    // normal for each. Two triangles per face give 6 x 2 x 3 = 36 indices.
    EXPECT_EQ(box.vertices.size(), 24u);
    EXPECT_EQ(box.indices.size(), 36u);
    MeshData plane = makeMesh(MeshKind::Plane);
    EXPECT_EQ(plane.vertices.size(), 4u);
    EXPECT_EQ(plane.indices.size(), 6u);
    // Sides, then two caps of one triangle per segment.
    EXPECT_EQ(makeMesh(MeshKind::Cylinder).indices.size(),
              static_cast<std::size_t>(3 * 4 * kMeshSegments));
    // A wheel has the same triangle count as a cylinder; the axis it turns about is checked at the
    // end of this test.
    EXPECT_EQ(makeMesh(MeshKind::Wheel).indices.size(),
              makeMesh(MeshKind::Cylinder).indices.size());

    // An ellipsoid's normal is its gradient (x/a², y/b², z/c²).
    const Vec3 half{1, 0.5f, 0.25f};
    // makeMesh takes full sizes, hence half * 2. At the top point (0, 0.5, 0) the gradient is 0.5
    // / 0.25 = 2 along y, which normalises to (0, 1, 0).
    for (const MeshVertex& v : makeMesh(MeshKind::Sphere, half * 2).vertices) {
        Vec3 g = Vec3{v.position.x / (half.x * half.x), v.position.y / (half.y * half.y),
                      v.position.z / (half.z * half.z)}
                     .normalized();
        EXPECT_NEAR(distance(g, v.normal), 0, 1e-4f);
    }
    // A capsule's caps are round: every cap point lies one radius from its cap's centre.
    const float r = 0.25f, top = 0.9f - r;
    // With a width of 0.5 the radius is 0.25, and the upper cap's centre is at 0.9 - 0.25 = 0.65.
    // Vertices above that height belong to the cap; the small margin leaves out the ring where the
    // cap meets the side.
    for (const MeshVertex& v : makeMesh(MeshKind::Capsule, {0.5f, 1.8f, 0.5f}).vertices)
        if (v.position.y > top + 1e-4f) {
            EXPECT_NEAR(distance(v.position, {0, top, 0}), r, 1e-5f);
        }
    // The wheel's axle is x: its rim normals have no x part.
    int rim = 0;
    // Normals on the two flat sides point along x and are not counted. What remains is two rings,
    // each with one vertex more than there are segments.
    for (const MeshVertex& v : makeMesh(MeshKind::Wheel, {0.3f, 0.7f, 0.7f}).vertices)
        if (std::abs(v.normal.x) < 1e-6f) ++rim;
    EXPECT_EQ(rim, 2 * (kMeshSegments + 1));
}

/// Every triangle winds as its normal says, and faces away from `middle` (the part is convex).
void expectClosedOutward(const MeshData& m, Vec3 middle) {
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const MeshVertex& a = m.vertices[m.indices[t]];
        const MeshVertex& b = m.vertices[m.indices[t + 1]];
        const MeshVertex& c = m.vertices[m.indices[t + 2]];
        ASSERT_NEAR(a.normal.length(), 1.0f, 1e-5f);
        Vec3 face = cross(b.position - a.position, c.position - a.position);
        // Only the first corner's normal is used, which is enough for parts made of flat faces.
        ASSERT_GT(dot(face, a.normal), 0) << "triangle " << t / 3 << " winds against its normal";
        Vec3 centroid = (a.position + b.position + c.position) / 3;
        // Measured from the part's own middle, so the check works wherever the part has been
        // placed. This holds for convex parts only; on a hollowed shape a correct face may point
        // towards the middle.
        ASSERT_GT(dot(a.normal, centroid - middle), 0) << "triangle " << t / 3 << " faces inward";
    }
}

TEST(MeshBuilderTest, PartsAreClosedAndFaceOutwardWhereverTheyArePutAndTurned) {
    const Vec3 at{1, 2, -3};
    // No turn, a turn about one axis, a mixed turn and a quarter turn about z. Normals that were
    // not turned along with the positions would fail against the winding.
    const Quat turns[] = {{}, Quat::yaw(30), Quat::euler(20, 45, 70), Quat::angleAxis(90, {0, 0, 1})};
    const UvRect uv{0.1f, 0.2f, 0.3f, 0.4f};
    for (const Quat& q : turns) {
        SCOPED_TRACE(q.yawDegrees());
        expectClosedOutward(MeshBuilder().box(at, {1, 2, 3}, uv, q).take(), at);
        expectClosedOutward(MeshBuilder().taperedBox(at, {2, 1, 2}, {0.8f, 1.2f}, uv, q).take(), at);
        // Wider at the top than the bottom, as a torso built the other way up.
        expectClosedOutward(MeshBuilder().taperedBox(at, {2, 1, 2}, {-0.5f, -0.5f}, uv, q).take(), at);
        for (int sides : {3, 5, 10}) {
            MeshData prism = MeshBuilder().prism(at, 0.5f, 2, sides, uv, q).take();
            expectClosedOutward(prism, at);
            // Two triangles for each side, and sides - 2 for each cap. Three sides give 6 + 2 = 8
            // triangles, or 24 indices.
            EXPECT_EQ(prism.indices.size(), static_cast<std::size_t>(3 * (2 * sides + 2 * (sides - 2))));
        }
    }
    // Appending moves and turns the copy, and keeps its triangles its own.
    MeshData one = MeshBuilder().box({}, {1, 1, 1}, uv).take();
    MeshBuilder two;
    two.append(one).append(one, at, Quat::yaw(90));
    MeshData both = two.take();
    ASSERT_EQ(both.indices.size(), 2 * one.indices.size());
    // Cuts the appended copy out of the joined mesh. Its vertices follow those of the first copy,
    // so its indices are shifted back by that count: after 24 vertices, index 24 becomes 0. An
    // index that still pointed into the first copy would wrap round to a huge number and fail the
    // range check.
    MeshData second;
    second.vertices.assign(both.vertices.begin() + static_cast<std::ptrdiff_t>(one.vertices.size()), both.vertices.end());
    for (std::size_t i = one.indices.size(); i < both.indices.size(); ++i)
        second.indices.push_back(both.indices[i] - static_cast<std::uint32_t>(one.vertices.size()));
    expectClosedOutward(second, at);
    // A quad's corners take the rectangle's corners: the picture unmirrored from the front.
    MeshData q = MeshBuilder().quad({0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, uv).take();
    // The first corner takes the left edge and the larger v, and the third takes the right edge
    // and the smaller v, so v grows downward in the picture.
    EXPECT_EQ(q.vertices[0].uv, (Vec2{0.1f, 0.4f}));
    EXPECT_EQ(q.vertices[2].uv, (Vec2{0.3f, 0.2f}));
    // The normal follows from the order of the corners: the first edge (0, 1, 0) crossed with the
    // diagonal (-1, 1, 0) gives (0, 0, 1). Listing them the other way round would turn the quad to
    // face backward.
    EXPECT_EQ(q.vertices[0].normal, (Vec3{0, 0, 1}));
}

TEST(MeshSourceTest, MakesItsTrianglesOnlyWhenFirstAskedAndOnce) {
    int made = 0;
    // The counter is captured by reference, so it has to outlive any call that makes the
    // triangles. The size has a negative height on purpose.
    MeshSourceRef source = makeMeshSource("thing", {0, 1, 0}, {2, -2, 2}, [&made] {
        ++made;
        return MeshBuilder().box({0, 1, 0}, {2, 2, 2}, {}).take();
    });
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(source->made->made());
    // The source stores the size without its sign, and its size and centre can be read without
    // making the triangles.
    EXPECT_EQ(source->size, (Vec3{2, 2, 2}));
    EXPECT_EQ(source->data().indices.size(), 36u);
    // A second request must reuse the first result, which the counter confirms.
    source->data();
    EXPECT_EQ(made, 1);

    // This test has no fixture, so it builds its own engine. The log, settings and platform are
    // declared before the engine that is given them, and so are destroyed after it.
    Log log;
    SettingsStore settings{log};
    settings.openInMemory();
    SettablePlatformServices platform;
    Engine engine{log, settings, platform};
    auto& r = engine.createObject("o").addComponent<MeshRenderer>();
    // Marks the renderer as custom and copies the source's centre and size, so its bounds are
    // right even for a mesh that has not been made.
    showMesh(r, source);
    EXPECT_EQ(r.kind, MeshKind::Custom);
    EXPECT_EQ(r.center, source->center);
    EXPECT_EQ(r.size, source->size);
    // A custom shape has no built-in triangles; they come from the mesh source alone.
    EXPECT_TRUE(makeMesh(MeshKind::Custom).indices.empty());
}

}  // namespace
}  // namespace vr::testing
