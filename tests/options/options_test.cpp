// The options panel and the options it keeps: "opt." keys in the settings store, read back at
// the next start, applied at once to the audio mix and the vehicle package's control mode, and
// bad stored values falling back to defaults without touching anything stored.
#include "platform/options/options.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/log.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/options/options_system.hpp"
#include "scenes/scenes.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

using options::BindingKind;
using options::OptionsSystem;
using vehicle::ControlMode;
using vehicle::ControlSettings;

/// Every stored key beginning "opt.".
std::vector<std::string> optionKeys(const SettingsStore& store) {
    // Keys come in the order entries() gives them, not in the order of writing: the setter test
    // below writes master before effects and expects effects first.
    std::vector<std::string> keys;
    for (const auto& e : store.entries())
        if (e.key.starts_with("opt.")) keys.push_back(e.key);
    return keys;
}

// The panel in the game's real scenes ---------------------------------------------------------

class OptionsPanelTest : public EngineTest {
protected:
    // The scenes are registered here so that load() can ask for them by name.
    OptionsPanelTest() {
        scenes::registerAll(engine);
        settings.setInt("Getinfo", 1);  // past the first-run privacy panel
    }
    // The control mode is static in ControlSettings and outlives the engine, so a mode left by one
    // test would be the next one's starting point.
    ~OptionsPanelTest() override {
        ControlSettings::setMobileControlMode(ControlMode::TouchButtons);
    }

    // One frame runs after the load, before the test looks for objects or presses anything.
    void load(std::string_view scene) {
        engine.loadScene(scene);
        step();
    }
    // A failed ASSERT leaves this helper but not the test that called it, so the name goes into
    // the message. A press that is expected to do nothing must call UiSystem::press itself, since
    // anything but Clicked fails here.
    void press(std::string_view name) {
        ASSERT_EQ(engine.world<UiSystem>().press(name), PressResult::Clicked) << name;
        step();
    }
    // Reads the object's own Text, or else that of its first child, so a value label and a button
    // with a label inside are read the same way. A missing object or text gives a marker string,
    // which shows up in the failed comparison instead of crashing the run.
    std::string shown(std::string_view name) {
        SceneObject* o = engine.find(name);
        if (!o) return "<" + std::string(name) + " not shown>";
        auto* t = o->getComponent<Text>();
        if (!t && o->childCount() > 0) t = o->child(0)->getComponent<Text>();
        return t ? t->text() : "<no text>";
    }
    OptionsSystem& opts() { return engine.world<OptionsSystem>(); }
};

// Covers both ways in. The panel is absent from find() until its opener is pressed, and the opener
// in the gameplay scene answers Inactive until the pause panel is up.
TEST_F(OptionsPanelTest, OpensFromTheMenuAndThePausePanelAndCloses) {
    load("Van_menu");
    EXPECT_EQ(engine.find("optionspnl"), nullptr) << "closed at first";
    press("open_optionspnl");
    EXPECT_NE(engine.find("optionspnl"), nullptr);
    EXPECT_EQ(shown("opt_master_value"), "100%");
    press("close_optionspnl");
    EXPECT_EQ(engine.find("optionspnl"), nullptr);

    load("Van-gameplay");
    EXPECT_EQ(engine.world<UiSystem>().press("open_optionspnl"), PressResult::Inactive)
        << "only in the pause panel";
    press("Game_Pause");
    // At 60 frames a second this is 242 frames: four seconds and two frames more.
    step(4 * 60 + 2);  // the pause panel comes up after its advert's wait
    press("open_optionspnl");
    ASSERT_NE(engine.find("optionspnl"), nullptr);
    // Drawn over the pause panel's buttons: the panel comes after them among its siblings.
    const UiElement* panel = nullptr;
    // Both pointers point into the elements vector below, which is a local copy and isn't changed,
    // so they stay valid and can be compared.
    const UiElement* opener = nullptr;
    const auto elements = engine.world<UiSystem>().elementsInDrawOrder();
    for (const auto& el : elements) {
        if (el.object->name() == "optionspnl") panel = &el;
        if (el.object->name() == "open_optionspnl") opener = &el;
    }
    ASSERT_TRUE(panel && opener);
    // A higher address in the same vector means a later place in the draw order, and so on top.
    EXPECT_GT(panel, opener);
    // The options panel is still open here; resuming must take it down without its own close
    // button being pressed.
    press("Game_resume");
    EXPECT_EQ(engine.find("optionspnl"), nullptr) << "goes with the pause panel";
}

// Goes from the button to the three places a change must reach: the live mix, the stored key and
// the text or slider on the panel.
TEST_F(OptionsPanelTest, ButtonsChangeTheOptionsAtOnceAndStoreThem) {
    load("Van_menu");
    press("open_optionspnl");
    // A press moves a volume by a tenth, from 1.0. Three down give 0.7 for master, and one down
    // gives 0.9 for music. Effects takes twelve down and one up: stopping at 0 gives 0.1, while
    // running on to -0.2 would end at -0.1.
    for (int i = 0; i < 3; ++i) press("opt_master_down");
    press("opt_music_down");
    for (int i = 0; i < 12; ++i) press("opt_effects_down");  // stops at 0
    press("opt_effects_up");

    const AudioMix mix = engine.world<AudioSystem>().mix();
    EXPECT_FLOAT_EQ(mix.master, 0.7f);
    EXPECT_FLOAT_EQ(mix.music, 0.9f);
    EXPECT_FLOAT_EQ(mix.effects, 0.1f);
    EXPECT_FLOAT_EQ(settings.getFloat(options::kMasterVolumeKey), 0.7f);
    EXPECT_EQ(shown("opt_master_value"), "70%");
    EXPECT_FLOAT_EQ(engine.find("opt_master_slider")->getComponent<Slider>()->value(), 0.7f);

    // The button cycles through the modes from touch buttons (0) to tilt (1) to the steering wheel
    // (2), and the number is what gets stored.
    press("opt_control_mode");
    EXPECT_EQ(ControlSettings::mobileControlMode(), ControlMode::Tilt);
    press("opt_control_mode");
    EXPECT_EQ(ControlSettings::mobileControlMode(), ControlMode::SteeringWheel);
    EXPECT_EQ(settings.getInt(options::kControlModeKey), 2);
    EXPECT_EQ(shown("opt_control_mode"), "Controls: steering wheel");

    // One press flips each switch from its default: full screen was off and becomes 1, the other
    // two were on and become 0.
    press("opt_fullscreen");
    press("opt_vsync");
    press("opt_pause_unfocused");
    EXPECT_EQ(settings.getInt(options::kFullscreenKey), 1);
    EXPECT_EQ(settings.getInt(options::kVsyncKey), 0);
    EXPECT_EQ(settings.getInt(options::kPauseUnfocusedKey), 0);
    EXPECT_EQ(shown("opt_vsync"), "Vsync: off");
}

TEST_F(OptionsPanelTest, ASliderDragSetsItsVolume) {
    load("Van_menu");
    press("open_optionspnl");
    auto& ui = engine.world<UiSystem>();
    // The rectangle is read after the panel opens, and the pointer keeps to the middle of its
    // height so that it starts on the slider.
    const UiRect r = engine.find("opt_music_slider")->getComponent<RectTransform>()->screenRect();
    const float y = r.y + r.height / 2;
    // The drag passes 0.9 and 0.5 before it ends at 0.25, so a slider that kept the first or a
    // middle position would fail.
    ui.pointerDown({r.x + r.width * 0.9f, y});
    ui.pointerMove({r.x + r.width * 0.5f, y});
    ui.pointerMove({r.x + r.width * 0.25f, y});
    ui.pointerUp({r.x + r.width * 0.25f, y});
    step();
    // Volumes are kept in hundredths, so the result may be one hundredth off the pointer's exact
    // place; 0.011 allows that and a little float error.
    EXPECT_NEAR(engine.world<AudioSystem>().mix().music, 0.25f, 0.011f);
    EXPECT_NEAR(settings.getFloat(options::kMusicVolumeKey), 0.25f, 0.011f);
    EXPECT_EQ(shown("opt_music_value"), "25%");
}

// Pressing a slot's button starts a wait, and offer() ends it with the name of the key or button.
// The result must show in the label, the options and the store alike.
TEST_F(OptionsPanelTest, ABindingTakesTheNextKeyAndResetRestoresTheDefaults) {
    load("Van_menu");
    press("open_optionspnl");
    press("opt_key_forward");
    EXPECT_EQ(shown("opt_key_forward"), "press a key");
    ASSERT_TRUE(opts().offer(BindingKind::Key, "I"));
    step();
    EXPECT_EQ(shown("opt_key_forward"), "I");
    EXPECT_EQ(settings.getString("opt.key.forward"), "I");

    // A key already in use moves over: the slot it left gets the old key of the new one.
    press("opt_key_back");
    opts().offer(BindingKind::Key, "I");
    step();
    EXPECT_EQ(settings.getString("opt.key.back"), "I");
    EXPECT_EQ(settings.getString("opt.key.forward"), "Down");

    press("opt_pad_south");
    // The refused key doesn't end the wait: the pad button offered next still lands in the slot.
    EXPECT_FALSE(opts().offer(BindingKind::Key, "J")) << "a gamepad slot waits for a button";
    opts().offer(BindingKind::Pad, "leftshoulder");
    EXPECT_EQ(opts().options().pad[0], "leftshoulder");

    // No key is offered for this slot, so the wait is still on when the panel closes. If it
    // lasted, a later key press would be taken as a binding.
    press("opt_key_left");
    press("close_optionspnl");
    EXPECT_FALSE(opts().capture()) << "closing the panel gives up the wait";

    press("open_optionspnl");
    press("opt_reset_bindings");
    // Reset covers both lists and writes through: forward, which held Down after the swap, is
    // stored as Up again.
    EXPECT_EQ(opts().options().keys, options::defaultKeyNames());
    EXPECT_EQ(opts().options().pad, options::defaultPadNames());
    EXPECT_EQ(settings.getString("opt.key.forward"), "Up");
    EXPECT_EQ(shown("opt_pad_south"), "a");
}

// One stored choice of control mode, whoever makes it, shown the same in the mode panel and the
// options panel.
TEST_F(OptionsPanelTest, TheControlModeIsOneStoredChoiceShownTheSameEverywhere) {
    // The stored number and the package's mode are two separate places, so both are set to touch
    // buttons first and the start doesn't depend on an earlier test.
    settings.setInt(options::kControlModeKey, 0);
    ControlSettings::setMobileControlMode(ControlMode::TouchButtons);
    load("Van_menu");
    // The chosen mode's button is told from the other by the red part of its image colour.
    auto lit = [&](std::string_view name) {
        return engine.findAny(name)->getComponent<Image>()->color.r > 0.5f;
    };
    press("Play_van");
    EXPECT_FALSE(lit("Streing"));
    EXPECT_TRUE(lit("Buttons"));
    press("Streing");
    EXPECT_EQ(ControlSettings::mobileControlMode(), ControlMode::SteeringWheel);
    EXPECT_EQ(settings.getInt(options::kControlModeKey), 2);
    EXPECT_TRUE(lit("Streing"));
    EXPECT_FALSE(lit("Buttons"));
    press("close_modepnl");
    press("open_optionspnl");
    EXPECT_EQ(shown("opt_control_mode"), "Controls: steering wheel");
    // The wheel is the last mode, so the next press wraps from 2 to 0. A cycle that kept its own
    // count apart from the mode panel's choice would land elsewhere.
    press("opt_control_mode");  // the cycle goes on from the wheel
    EXPECT_EQ(ControlSettings::mobileControlMode(), ControlMode::TouchButtons);
    EXPECT_EQ(settings.getInt(options::kControlModeKey), 0);

    // A level's control button changes the package's mode; that is stored at the frame's end.
    load("Van-gameplay");
    EXPECT_EQ(ControlSettings::mobileControlMode(), ControlMode::TouchButtons);
    // This goes past OptionsSystem, so no setter sees the change; it reaches the store only
    // because the mode is looked at again as the frame runs.
    ControlSettings::setMobileControlMode(ControlMode::Tilt);
    step();
    EXPECT_EQ(settings.getInt(options::kControlModeKey), 1);
    press("Game_Pause");
    step(4 * 60 + 2);
    press("open_optionspnl");
    EXPECT_EQ(shown("opt_control_mode"), "Controls: tilt");
}

// The model ------------------------------------------------------------------------------------

TEST(OptionsLoad, BadStoredValuesFallBackToDefaultsWithOneLineEachAndStayStored) {
    // Ten option keys are stored, eight of them bad and two fine, along with one key that isn't an
    // option.
    Log log;
    SettingsStore store(log);
    store.openInMemory();
    store.setInt("Coins", 120);
    store.setString(options::kMasterVolumeKey, "loud");  // another type
    store.setFloat(options::kMusicVolumeKey, 1.5f);      // out of range
    store.setFloat(options::kEffectsVolumeKey, 0.25f);   // fine
    // Neither number is 0 or 1 in the right type: 7 is out of range, and 0.0 is refused although
    // it equals 0, because it is a float. The mode -1 lies below the first one, 0.
    store.setInt(options::kFullscreenKey, 7);
    store.setFloat(options::kVsyncKey, 0.0f);
    store.setInt(options::kControlModeKey, -1);
    // Three ways for a name to be bad: empty, too long at 40 characters, and holding a control
    // character.
    store.setString("opt.key.forward", "");
    store.setString("opt.key.left", std::string(40, 'x'));
    store.setString("opt.pad.start", "\x01");
    store.setString("opt.key.right", "K");  // fine
    const auto before = store.entries();

    // Capturing starts after the writes, so the count below covers just the lines that the load
    // logs.
    LogCapture capture(log);
    const options::Options o = options::loadOptions(store, log);
    // Starts from the defaults and changes the two good values, so the comparison also proves that
    // each bad key fell back. Slot 6 of the keys is "right".
    options::Options expected;
    expected.effectsVolume = 0.25f;
    expected.keys[6] = "K";
    EXPECT_EQ(o, expected);
    EXPECT_EQ(capture.lines.size(), 8u) << "one line for each bad value";
    for (const char* key :
         {"opt.volume.master", "opt.volume.music", "opt.display.fullscreen", "opt.display.vsync",
          "opt.controls.mode", "opt.key.forward", "opt.key.left", "opt.pad.start"})
        EXPECT_TRUE(capture.contains(key)) << key;
    // Compares the whole store by position, so a bad value that was corrected, removed or
    // rewritten would show, as would a change to Coins.
    const auto after = store.entries();
    ASSERT_EQ(after.size(), before.size()) << "nothing written";
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].key, before[i].key);
        EXPECT_EQ(after[i].value, before[i].value) << after[i].key;
    }
}

// A missing key is the normal state on a first start, so unlike a bad value it must not log a
// line.
TEST(OptionsLoad, AnEmptyStoreGivesTheDefaultsQuietlyAndWritesNothing) {
    Log log;
    SettingsStore store(log);
    store.openInMemory();
    LogCapture capture(log);
    EXPECT_EQ(options::loadOptions(store, log), options::Options{});
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_TRUE(store.entries().empty());
}

// Drives OptionsSystem directly, with no scene loaded and no panel. The destructor resets the
// static control mode for the next test.
class OptionsSystemTest : public EngineTest {
protected:
    ~OptionsSystemTest() override {
        ControlSettings::setMobileControlMode(ControlMode::TouchButtons);
    }
    OptionsSystem& opts() { return engine.world<OptionsSystem>(); }
};

TEST_F(OptionsSystemTest, SettersClampIgnoreNanAndWriteOnlyTheirOwnKey) {
    settings.setInt("Coins", 5);
    // 1.7 is clamped to 1 before it is compared with the current value, so nothing has changed and
    // no key appears.
    opts().setMasterVolume(1.7f);  // the default already: nothing to write
    EXPECT_TRUE(optionKeys(settings).empty());
    opts().setMasterVolume(-3);
    EXPECT_FLOAT_EQ(opts().options().masterVolume, 0);
    // NaN compares false with both limits, so a plain clamp would let it through. It has to be
    // ignored, leaving the volume at 1.
    opts().setMusicVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(opts().options().musicVolume, 1);
    opts().setEffectsVolume(0.333f);
    EXPECT_FLOAT_EQ(opts().options().effectsVolume, 0.33f) << "hundredths";
    // Music is absent because the NaN wrote nothing.
    EXPECT_EQ(optionKeys(settings),
              (std::vector<std::string>{"opt.volume.effects", "opt.volume.master"}));
    EXPECT_EQ(settings.getInt("Coins"), 5);
}

TEST_F(OptionsSystemTest, BadBindingsAreRefusedWithALine) {
    LogCapture capture(log);
    // The first has a slot number past the end, the second a line break in the name. Both must be
    // refused before the options or the store are touched, with one logged line each.
    EXPECT_FALSE(opts().bind(BindingKind::Key, 99, "W"));
    EXPECT_FALSE(opts().bind(BindingKind::Key, 0, "bad\nname"));
    EXPECT_EQ(capture.lines.size(), 2u);
    EXPECT_TRUE(optionKeys(settings).empty());
    EXPECT_EQ(opts().options().keys, options::defaultKeyNames());
}

TEST_F(OptionsSystemTest, TheMixFollowsTheVolumesAndMusicIsTheMusicClips) {
    opts().setMusicVolume(0.5f);
    opts().setMasterVolume(0.8f);
    AudioSystem& audio = engine.world<AudioSystem>();
    SceneObject& o = engine.createObject("radio");
    auto& src = o.addComponent<AudioSource>();
    src.setClip(makeSilentClip("music_2", 5));
    // Master 0.8 times music 0.5 gives 0.4. The clip's name puts it in the music group; "horn"
    // below falls under effects, still at 1, and gives 0.8.
    EXPECT_FLOAT_EQ(audio.gainFor(src), 0.4f);
    src.setClip(makeSilentClip("horn", 1));
    EXPECT_FLOAT_EQ(audio.gainFor(src), 0.8f);
    // The clip is still "horn" here, so the gain drops to 0.4 because the group set on the source
    // wins over the clip's name.
    src.group = AudioGroup::Music;
    EXPECT_FLOAT_EQ(audio.gainFor(src), 0.4f) << "a source may say which group it is";
    audio.setMuted(true);
    EXPECT_FLOAT_EQ(audio.gainFor(src), 0);
    EXPECT_FLOAT_EQ(audio.mix().master, 0.8f) << "muting keeps the volumes";
}

// A restart: the same database file opened again by a new engine.
TEST(OptionsRestart, KeysSurviveARestartOfTheSameDataFolder) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "options_restart";
    // Values left by an earlier run would let the test pass without any write, so the folder is
    // removed first.
    std::filesystem::remove_all(dir);
    const auto file = dir / "settings.db";
    {
        // Locals are destroyed in reverse order, so the engine goes before the platform, store and
        // log it was given. The end of this block is the end of the first run.
        Log log;
        SettingsStore store(log);
        ASSERT_TRUE(store.open(file));
        SettablePlatformServices platform;
        Engine engine(log, store, platform);
        auto& opts = engine.world<OptionsSystem>();
        // Each value differs from its default, so one that wasn't stored can't pass by falling
        // back.
        opts.setMasterVolume(0.6f);
        opts.setMusicVolume(0.3f);
        opts.setEffectsVolume(0);
        opts.setFullscreen(true);
        opts.setVsync(false);
        opts.setControlMode(ControlMode::Tilt);
        opts.setPauseWhenUnfocused(false);
        opts.bind(BindingKind::Key, 3, "K");
        opts.bind(BindingKind::Pad, 4, "guide");
    }  // no flush: every write is in the database already
    // The static mode is still Tilt from the first run. Without this reset, the check that the
    // mode is applied at start would pass even if nothing had been read back.
    ControlSettings::setMobileControlMode(ControlMode::TouchButtons);
    Log log;
    SettingsStore store(log);
    ASSERT_TRUE(store.open(file));
    SettablePlatformServices platform;
    Engine engine(log, store, platform);
    const auto& o = engine.world<OptionsSystem>().options();
    EXPECT_FLOAT_EQ(o.masterVolume, 0.6f);
    EXPECT_FLOAT_EQ(o.musicVolume, 0.3f);
    EXPECT_FLOAT_EQ(o.effectsVolume, 0);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_FALSE(o.vsync);
    EXPECT_EQ(o.controlMode, ControlMode::Tilt);
    EXPECT_FALSE(o.pauseWhenUnfocused);
    EXPECT_EQ(o.keys[3], "K");
    EXPECT_EQ(o.pad[4], "guide");
    EXPECT_EQ(ControlSettings::mobileControlMode(), ControlMode::Tilt) << "applied at start";
    EXPECT_FLOAT_EQ(engine.world<AudioSystem>().mix().music, 0.3f);
    // There is no fixture here to restore the static mode, so it is done by hand.
    ControlSettings::setMobileControlMode(ControlMode::TouchButtons);
}

}  // namespace
}  // namespace vr::testing
