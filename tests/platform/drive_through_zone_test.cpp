// A van driven by its controller through a trigger zone: the trace shows the enter and the
// leave, the way the game's zones see the van.
#include <fstream>
#include <sstream>

#include "engine/physics.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

TEST_F(EngineTest, VanDrivesThroughAZoneAndTheTraceShowsEnterAndLeave) {
    auto path = std::filesystem::path(::testing::TempDir()) / "drive_through_zone.jsonl";
    ASSERT_TRUE(engine.trace().open(path.string()));

    SceneObject& van = engine.createObject("PlayerVan1");
    van.setTag("Player");
    van.addComponent<Body>();
    van.addComponent<BoxVolume>().size = {2, 2, 4.5f};
    auto& controller = van.addComponent<vehicle::VanController>();
    controller.engineRunning = true;

    SceneObject& zone = engine.createObject("finish_zone");
    zone.setTag("Finish");
    zone.setPosition({0, 0, 40});
    auto& box = zone.addComponent<BoxVolume>();
    box.isTrigger = true;
    box.size = {8, 4, 2};

    engine.input().throttle = 1;
    // Twelve seconds at 60 frames a second, time for the van to pull away from rest, reach the
    // zone at z = 40 and get clear of it.
    step(60 * 12);
    // Closed before it is read back, so that any lines still buffered reach the file.
    engine.trace().close();

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string trace = text.str();
    // The match is on raw text, so the order of the JSON fields and the lack of spaces matter.
    auto enter = trace.find(R"("ev":"trigger","op":"enter","zone":"finish_zone","other":"PlayerVan1")");
    auto leave = trace.find(R"("ev":"trigger","op":"leave","zone":"finish_zone","other":"PlayerVan1")");
    ASSERT_NE(enter, std::string::npos) << trace;
    // npos is the largest size_t, so without this check a missing leave would pass the order test
    // below.
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(enter, leave);
    EXPECT_GT(van.position().z, 45.0f);
}

}  // namespace
}  // namespace vr::testing
