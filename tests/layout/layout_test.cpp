// Every panel of every scene laid out with the real font, at 1280x720 and at the smallest window
// the game allows (the start scene has only the kept-alive services, checked with every
// scene): a label must fit its rectangle as the renderer draws it, shrunk as far as the renderer
// shrinks labels (no word broken, no line drawn wider, no more lines than its height holds), a
// button's text and icon must lie within the button, no padlock may lie over a text shown with
// it, and no title or control may lie under the rectangle of a banner slot that can be up over
// its panel.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/desktop.hpp"
#include "desktop/text.hpp"
#include "engine/pictures.hpp"
#include "engine/ui.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "scenes/launch_options.hpp"
#include "scenes/scenes.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

struct Window {
    int width, height;
};

/// Banner slots that can be on screen over a panel, by the game's banner calls: the splash shows
/// slots 1 and 2 with its loading panels; the menu shows slot 0 and hides slot 2 but leaves
/// slot 1 up (from the splash, or from a level's pause or complete panel); the exit panel and
/// the loading panel swap slot 0 for slot 2; a level hides 1 and 2 at its start and shows both
/// on its pause, victory and complete panels. The options panel hides the banners while open.
struct Exposure {
    std::set<int> byDefault;
    std::map<std::string, std::set<int>> panels;  // nearest named ancestor wins
};

const std::map<std::string, Exposure>& exposures() {
    static const std::map<std::string, Exposure> table{
        {"Van_menu",
         {{0, 1}, {{"exitpnl", {1, 2}}, {"loading", {1, 2}}, {"optionspnl", {}}}}},
        {"Van-gameplay",
         {{},
          {{"pausepnl", {1, 2}},
           {"victorypnl", {1, 2}},
           {"completepnl", {1, 2}},
           {"loadingpnl", {1, 2}},
           {"optionspnl", {}}}}},
        {"Splash", {{}, {{"loading", {1, 2}}, {"loading1", {1, 2}}}}},
    };
    return table;
}

// Canvases of the ads themselves: the full-screen ad's backdrop and countdown hide the banners.
// The ad test panel exists to put ads over itself; its labels are still checked.
bool exemptFromBanners(const SceneObject& o) {
    for (const SceneObject* at = &o; at; at = at->parent())
        if (at->name() == "AdsCanvas" || at->name() == "testadspnl") return true;
    return false;
}

bool overlaps(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string describe(const UiRect& r) {
    std::ostringstream s;
    s << "[" << std::lround(r.x) << "," << std::lround(r.y) << " " << std::lround(r.width) << "x"
      << std::lround(r.height) << "]";
    return s.str();
}

class LayoutTest : public EngineTest, public ::testing::WithParamInterface<Window> {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
        std::string error;
        font_ = desktop::Font::open(desktop::DesktopOptions{}.fontPath, error);
        ASSERT_TRUE(font_) << error;
    }
    static void TearDownTestSuite() {
        font_.reset();
        TTF_Quit();
    }

    LayoutTest() {
        game::AdsController::Instance.reset();
        engine.world<scenes::LaunchOptions>().adTestPanel = true;  // its labels are checked too
        scenes::registerAll(engine);
        auto& ui = engine.world<UiSystem>();
        ui.setFontMetrics(font_);
        ui.setScreenSize({static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)});
        engine.world<ads::AdsSandbox>().setScreenSize(GetParam().width, GetParam().height);
    }
    ~LayoutTest() override { game::AdsController::Instance.reset(); }

    /// The start scene brings the services up; then the scene asked for, with every banner slot
    /// shown so its rectangle is known.
    void open(const std::string& scene) {
        if (engine.activeSceneIndex() < 0) {
            engine.loadScene(scenes::kStartScene);
            step();
        }
        engine.loadScene(scene);
        step(2);
        if (game::AdsController* ads = game::AdsController::Instance.get())
            for (int slot = 0; slot < 3; ++slot) ads->ShowBannerAd_Admob(slot);
        step(120);
        banners_.clear();
        for (const auto& b : engine.world<ads::AdsSandbox>().displayState().banners)
            banners_[std::stoi(b.tag)] = UiRect{static_cast<float>(b.x), static_cast<float>(b.y),
                                                 static_cast<float>(b.width),
                                                 static_cast<float>(b.height)};
    }

    std::set<int> slotsOver(const std::string& scene, const SceneObject& o) const {
        const Exposure& e = exposures().at(scene);
        for (const SceneObject* at = &o; at; at = at->parent())
            if (auto it = e.panels.find(at->name()); it != e.panels.end()) return it->second;
        return e.byDefault;
    }

    /// What is shown together with an element: the nearest backdrop above it, which hides what
    /// lies under it, or the canvas.
    static const SceneObject* group(const SceneObject& o) {
        for (const SceneObject* at = o.parent(); at; at = at->parent()) {
            if (at->getComponent<Canvas>()) return at;
            if (const auto* image = at->getComponent<Image>(); image && image->hidesBelow) return at;
        }
        return nullptr;
    }

    static const Button* buttonOf(const SceneObject& o) {
        for (const SceneObject* at = &o; at; at = at->parent()) {
            if (at->getComponent<Canvas>()) return nullptr;
            if (const auto* b = at->getComponent<Button>()) return b;
        }
        return nullptr;
    }

    static bool inside(const UiRect& inner, const UiRect& outer) {
        const float slack = 1.0f;  // pixel: rounding of the drawn glyphs
        return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
               inner.x + inner.width <= outer.x + outer.width + slack &&
               inner.y + inner.height <= outer.y + outer.height + slack;
    }

    /// Checks every element under the canvas on `root`, active or not; returns the faults.
    void check(const std::string& scene, SceneObject& root, std::vector<std::string>& faults) {
        auto* canvas = root.getComponent<Canvas>();
        const float scale = canvas->scaleFactor();
        struct Placed {
            const SceneObject* object;
            UiRect rect;  // pixels
        };
        std::vector<Placed> texts, locks;
        std::vector<SceneObject*> todo(root.children().begin(), root.children().end());
        while (!todo.empty()) {
            SceneObject* o = todo.back();
            todo.pop_back();
            if (o->getComponent<Canvas>()) continue;  // checked as a canvas of its own
            todo.insert(todo.end(), o->children().begin(), o->children().end());
            auto* rt = o->getComponent<RectTransform>();
            if (!rt) continue;
            const UiRect rect = rt->rect();
            const UiRect px = rect.scaled(scale);
            std::vector<UiRect> ink;  // what the player must be able to see or press, pixels
            if (const auto* text = o->getComponent<Text>(); text && !text->text().empty()) {
                if (auto r = checkLabel(*o, text->text(), text->fontSize, text->alignment, rect, scale,
                                        faults)) {
                    ink.push_back(*r);
                    texts.push_back({o, *r});
                    if (const Button* b = buttonOf(*o)) {
                        const UiRect face = b->object().getComponent<RectTransform>()->rect().scaled(scale);
                        if (!inside(*r, face))
                            faults.push_back(o->path() + ": '" + text->text() + "' " + describe(*r) +
                                             " runs out of its button " + describe(face));
                    }
                }
            }
            if (const auto* image = o->getComponent<Image>(); image && image->picture) {
                if (image->picture->name == "lock") locks.push_back({o, px});
                const Button* b = buttonOf(*o);
                if (b && &b->object() != o) {
                    const UiRect face = b->object().getComponent<RectTransform>()->rect().scaled(scale);
                    if (!inside(px, face))
                        faults.push_back(o->path() + " " + describe(px) + " lies out of its button " +
                                         describe(face));
                }
            }
            if (const auto* field = o->getComponent<TextField>(); field && !field->placeholder.empty())
                checkLabel(*o, field->placeholder, std::min(rect.height * 0.55f, 28.0f),
                           TextAlignment::Left, rect, scale, faults);
            if (o->getComponent<Button>() || o->getComponent<TextField>() || o->getComponent<Slider>())
                ink.push_back(px);
            if (exemptFromBanners(*o)) continue;
            for (int slot : slotsOver(scene, *o)) {
                auto banner = banners_.find(slot);
                if (banner == banners_.end()) continue;
                for (const UiRect& r : ink)
                    if (overlaps(r, banner->second))
                        faults.push_back(o->path() + " " + describe(r) + " lies under banner slot " +
                                         std::to_string(slot) + " " + describe(banner->second));
            }
        }
        // A padlock says something is closed; it goes beside what it closes, never over its
        // text (a day's coins, a level's name). Another control in its place shows instead of
        // it, not with it.
        for (const Placed& lock : locks)
            for (const Placed& text : texts) {
                const Button* control = buttonOf(*text.object);
                if (control && control != buttonOf(*lock.object)) continue;
                if (group(*lock.object) == group(*text.object) && overlaps(lock.rect, text.rect))
                    faults.push_back(lock.object->path() + " " + describe(lock.rect) + " lies over '" +
                                     text.object->getComponent<Text>()->text() + "' " +
                                     describe(text.rect) + " (" + text.object->path() + ")");
            }
    }

    /// The label's drawn block in pixels, or nothing when it does not fit (a fault is added).
    std::optional<UiRect> checkLabel(const SceneObject& o, const std::string& text, float fontSize,
                                     TextAlignment alignment, const UiRect& rect, float scale,
                                     std::vector<std::string>& faults) {
        // As the renderer draws it: wrapped, and shrunk where wrapping is not enough.
        const desktop::FittedText fit = desktop::fitText(text, fontSize, rect.width, rect.height, *font_);
        const auto& lines = fit.lines;
        const int pixels = static_cast<int>(std::lround(fit.fontSize * scale));
        float widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, static_cast<float>(font_->drawnWidth(line, pixels)));
        std::istringstream in(text);
        for (std::string w; in >> w;) {
            if (textWidth(w, fit.fontSize, *font_) > rect.width)
                faults.push_back(o.path() + ": the word '" + w + "' of '" + text + "' is wider than its " +
                                 std::to_string(std::lround(rect.width)) + " units");
        }
        const float block = static_cast<float>(lines.size()) * font_->lineHeight(fit.fontSize);
        const float slack = 1.0f;  // pixel: rounding of the drawn glyphs
        if (!fit.fits || widest > rect.width * scale + slack || block > rect.height + 2.0f) {
            faults.push_back(o.path() + ": '" + text + "' takes " + std::to_string(lines.size()) +
                             " line(s), " + std::to_string(std::lround(widest)) + " px wide, in " +
                             describe(rect.scaled(scale)));
            return std::nullopt;
        }
        // Placed as the painter places it.
        const UiRect r = rect.scaled(scale);
        const float w = std::min(widest, r.width), h = std::min(block * scale, r.height);
        const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
        return UiRect{r.x + (r.width - w) * static_cast<float>(column) / 2,
                      r.y + (r.height - h) * static_cast<float>(row) / 2, w, h};
    }

    std::map<int, UiRect> banners_;
    static inline std::shared_ptr<desktop::Font> font_;
};

TEST_P(LayoutTest, EveryPanelOfEverySceneFitsItsLabelsAndKeepsClearOfTheBanners) {
    for (const auto& [scene, exposure] : exposures()) {
        SCOPED_TRACE(scene);
        open(scene);
        ASSERT_EQ(engine.activeSceneName(), scene);
        std::vector<std::string> faults;
        int canvases = 0;
        for (const auto& object : engine.objects())
            if (!object->destroyed() && object->getComponent<Canvas>()) {
                check(scene, *object, faults);
                ++canvases;
            }
        EXPECT_GT(canvases, 0);
        std::string all;
        for (const auto& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << faults.size() << " fault(s) at " << GetParam().width << "x"
                                    << GetParam().height << ":" << all;
    }
}

TEST_P(LayoutTest, TheCheckFindsTextOutOfItsButtonAndAPadlockOverText) {
    SceneObject& root = scenes::makeCanvas(engine, "PlantedCanvas");
    SceneObject& tile = scenes::element(engine, root, "tile", {100, 100, 160, 300});
    scenes::label(engine, tile, "amount", {0, 140, 160, 44}, "1400", 30);
    scenes::image(engine, tile, "lock", {50, 140, 60, 60}, scenes::kWhite, makeLockIcon());
    vr::Button& b = scenes::button(engine, root, "tiny", {400, 100, 120, 40}, "", "tiny", nullptr);
    scenes::label(engine, b.object(), "tiny_label", {0, 0, 300, 40}, "Much too long", 24);
    std::vector<std::string> faults;
    check("Splash", root, faults);
    std::string all;
    for (const auto& f : faults) all += "\n  " + f;
    ASSERT_EQ(faults.size(), 2u) << all;
    EXPECT_NE(faults[0].find("runs out of its button"), std::string::npos) << all;
    EXPECT_NE(faults[1].find("lies over '1400'"), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutTest,
                         ::testing::Values(Window{1280, 720},
                                           Window{desktop::kMinWindowWidth, desktop::kMinWindowHeight}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace vr::testing
