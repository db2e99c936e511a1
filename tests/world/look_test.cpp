// The town's look: people's clothes by name, limbs that swing only while walking, lamps that
// glow only under the evening sky, and a gameplay scene that draws none of its meshes headless.
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/mesh.hpp"
#include "engine/pictures.hpp"
#include "engine/render.hpp"
#include "game/shell/menu_manager.hpp"
#include "scenes/look.hpp"
#include "scenes/scenes.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace scenes::look {
namespace {

using vr::Quat;
using vr::SceneObject;
using vr::Vec3;

class LookTest : public vr::testing::EngineTest {
protected:
    // Looks at direct children only and throws when the name is missing, so a figure built without
    // that limb fails with its name instead of handing back a null.
    SceneObject& child(SceneObject& o, const std::string& name) {
        for (SceneObject* c : o.children())
            if (c->name() == name) return *c;
        throw std::runtime_error("no child " + name);
    }
    // An unturned limb has a quaternion with x, y and z at zero. The bound of 1e-3 on each lets
    // through a turn of about a tenth of a degree, and w is left out because its sign doesn't
    // change the rotation.
    static bool atRest(const SceneObject& limb) {
        const Quat q = limb.localRotation();
        return std::abs(q.x) < 1e-3f && std::abs(q.y) < 1e-3f && std::abs(q.z) < 1e-3f;
    }
};

TEST_F(LookTest, TheSameNameDressesTheSameAndNamesALetterApartVary) {
    const Appearance a = appearanceOf("0Charactr1"), b = appearanceOf("0Charactr1");
    EXPECT_TRUE(a.skin == b.skin && a.shirt == b.shirt && a.trousers == b.trousers && a.hair == b.hair);
    // The six names differ in their last digit alone. A choice that ignored that digit would leave
    // one entry in each set and fail the two size checks below.
    std::set<int> shirts, skins;
    for (int i = 1; i <= 6; ++i) {
        const Appearance p = appearanceOf("0Charactr" + std::to_string(i));
        shirts.insert(p.shirt);
        skins.insert(p.skin);
        EXPECT_TRUE(p.skin >= 0 && p.skin < kSkinTones && p.shirt >= 0 && p.shirt < kShirts);
        EXPECT_TRUE(p.trousers >= 0 && p.trousers < kTrousers && p.hair >= 0 && p.hair < kHairs);
    }
    EXPECT_GE(shirts.size(), 3u);
    EXPECT_GE(skins.size(), 2u);
}

TEST_F(LookTest, LimbsSwingWhileTheWalkerMovesAndComeToRestWhenItStops) {
    SceneObject& walker = engine.createObject("walker");
    // The figure goes on a child object while the test moves the parent, so the position check in
    // the loop can tell that swinging limbs don't push the walker.
    SceneObject& body = engine.createObject("walker_figure", &walker);
    figure(engine, body, appearanceOf("someone"), false, false, true);
    step();
    SceneObject& leg = child(body, "leg_l");
    SceneObject& arm = child(body, "arm_r");
    EXPECT_TRUE(atRest(leg));

    bool swung = false;
    for (int i = 0; i < 60; ++i) {
        walker.setLocalPosition({0, 0, 0.025f * static_cast<float>(i)});  // 1.5 m/s
        step();
        // Gathered over the whole walk, since a swinging leg passes through its rest position and
        // a single frame could catch it there.
        swung = swung || !atRest(leg);
        // Legs and arms swing against each other, never taking the walker with them.
        EXPECT_EQ(walker.localPosition().z, 0.025f * static_cast<float>(i));
    }
    EXPECT_TRUE(swung);
    EXPECT_FALSE(atRest(arm));
    // The walker stays where the loop left it. The limbs have these 60 frames to settle back, so a
    // swing that merely froze in place would fail.
    step(60);
    EXPECT_TRUE(atRest(leg));
    EXPECT_TRUE(atRest(arm));
}

TEST_F(LookTest, AWaverWavesStandingStillAndAStillFigureIsOneMesh) {
    SceneObject& waver = engine.createObject("waver");
    figure(engine, waver, appearanceOf("waver"), false, true, false);
    step(10);
    // The check on this arm turns its hanging direction by its rotation. A y above 0.5 means that
    // the arm points more than 30 degrees above the horizontal.
    SceneObject& arm = child(waver, "arm_r");
    // The arm is up: it hangs along -y at rest.
    EXPECT_GT(arm.localRotation().rotate({0, -1, 0}).y, 0.5f);
    EXPECT_TRUE(atRest(child(waver, "leg_l")));

    SceneObject& still = engine.createObject("dropped");
    // With the last two flags false there are no limb objects to find. The whole person is one
    // custom mesh on the object's own renderer.
    figure(engine, still, appearanceOf("dropped"), false, false, false);
    EXPECT_TRUE(still.children().empty());
    EXPECT_EQ(still.getComponent<vr::MeshRenderer>()->kind, vr::MeshKind::Custom);
}

TEST_F(LookTest, LampsGlowUnderTheEveningSkyOnly) {
    auto lamp = vr::makeMaterial("lamp", vr::kWhite);
    const vr::Color glow = vr::Color::fromBytes(255, 220, 150);
    glowInEvening(engine, lamp, glow);
    // A reference into the render settings, so each assignment below swaps the scene's sky. The
    // lamp is read after a step, which gives the glow a frame to follow.
    auto& sky = engine.world<vr::RenderState>().settings().skyMaterial;
    sky = vr::makeSkyMaterial(vr::SkyKind::Clear);
    step();
    EXPECT_EQ(lamp->emissive.a, 0);
    sky = vr::makeSkyMaterial(vr::SkyKind::Evening);
    step();
    EXPECT_EQ(lamp->emissive, glow);
    // Rain comes after evening, so the lamp has to lose a glow it already had. The clear sky at
    // the start shows only that it begins dark.
    sky = vr::makeSkyMaterial(vr::SkyKind::Rain);
    step();
    EXPECT_EQ(lamp->emissive.a, 0);
}

TEST_F(LookTest, AHeadlessGameplaySceneMakesNoneOfItsMeshesOrPictures) {
    scenes::registerAll(engine);
    game::Menu_manager::VanLevels(engine) = 2;
    engine.loadScene(scenes::kGameplayScene);
    step(120);
    // Counts the custom meshes so that the loop can't pass by finding none to check.
    int custom = 0;
    for (const vr::MeshRenderer* r : engine.world<vr::RenderState>().renderers()) {
        if (r->kind != vr::MeshKind::Custom) continue;
        ++custom;
        ASSERT_TRUE(r->mesh);
        EXPECT_FALSE(r->mesh->made->made()) << r->mesh->name;
        // A renderer may lack a material, a texture or a drawn picture, so each link is tested
        // before the picture is asked whether it has been made.
        if (r->material && r->material->mainTexture && r->material->mainTexture->drawn) {
            EXPECT_FALSE(r->material->mainTexture->drawn->made()) << r->material->mainTexture->name;
        }
    }
    EXPECT_GT(custom, 50);  // buildings, street legs, cars, the van, people
    game::Menu_manager::VanLevels(engine) = 0;
}

}  // namespace
}  // namespace scenes::look
