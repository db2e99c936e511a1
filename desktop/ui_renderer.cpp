#include "desktop/ui_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene_object.hpp"

namespace vr::desktop {
namespace {

constexpr UiColor kCaretColor{0.1f, 0.1f, 0.1f, 1};
constexpr float kFieldPadding = 10;  // canvas units
constexpr UiColor kSliderFill{0.95f, 0.62f, 0.10f, 1};
constexpr UiColor kSliderHandleColor{0.96f, 0.96f, 0.96f, 1};
constexpr float kSliderHandle = 14;  // canvas units: the handle's width, and its overhang
constexpr float kShadowAlpha = 0.45f;
constexpr float kShadowDrop = 0.4f;  // of the shadow's depth: how far it falls below the element
constexpr float kTextShadow = 0.06f;  // of the font size: how far a text's shadow falls

bool drawable(const UiRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) &&
           std::isfinite(r.height) && r.width > 0 && r.height > 0;
}

UiColor tinted(UiColor c, float tint) {
    return {std::min(c.r * tint, 1.0f), std::min(c.g * tint, 1.0f), std::min(c.b * tint, 1.0f), c.a};
}

float buttonTint(const SceneObject& o, const PointerLooks& looks) {
    const Button* b = o.getComponent<Button>();
    if (!b) return 1.0f;
    if (!b->enabled() || !b->interactable()) return kDisabledTint;
    if (looks.pressed == &o) return kPressedTint;
    if (looks.hovered == &o && !looks.pressed) return kHoverTint;
    return 1.0f;
}

/// An element's turn about z in degrees (clockwise on screen, y down); 0 when it has none.
float zDegrees(const SceneObject& o) {
    const Quat q = o.localRotation();
    if (q.x == 0 && q.y == 0 && q.z == 0) return 0;
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRadToDeg;
}

/// How an element is turned on screen: its own z rotation about its pivot, then each turned
/// ancestor's about that ancestor's pivot, so children turn with their parent.
Turn elementTurn(const SceneObject& o, const UiRect& rect) {
    Turn turn{};
    const UiRect* own = &rect;
    UiRect ancestor;
    for (const SceneObject* at = &o; at; at = at->parent()) {
        const auto* rt = at->getComponent<RectTransform>();
        if (!rt) continue;
        if (const float degrees = zDegrees(*at); degrees != 0) {
            if (!own) {
                ancestor = rt->screenRect();
                own = &ancestor;
            }
            const Vec2 pivot{own->x + own->width * rt->pivot.x, own->y + own->height * rt->pivot.y};
            turn = Turn::about(pivot, degrees) * turn;
        }
        own = nullptr;
        if (at->getComponent<Canvas>()) break;
    }
    return turn;
}

}  // namespace

void UiRenderer::trackAppearances(double now) {
    // Sorted vectors, reused, so a steady frame allocates nothing.
    drawnNow_.clear();
    for (const UiElement& el : elements_) drawnNow_.push_back(el.object);
    std::sort(drawnNow_.begin(), drawnNow_.end());
    auto in = [](const std::vector<const SceneObject*>& set, const SceneObject* o) {
        return std::binary_search(set.begin(), set.end(), o);
    };
    for (const UiElement& el : elements_) {
        const SceneObject* o = el.object;
        if (in(drawnBefore_, o)) continue;
        // Only the top of what appeared fades; what came with it fades with it. Its first
        // picture already shows a little of it, so a press never meets a blank.
        const SceneObject* parent = o->parent();
        if (!parent || in(drawnBefore_, parent) || !in(drawnNow_, parent))
            appearedAt_[o] = now - kAppearSeconds / 4;
    }
    std::erase_if(appearedAt_, [&](const auto& entry) {
        return now - entry.second >= kAppearSeconds || !in(drawnNow_, entry.first);
    });
    std::swap(drawnBefore_, drawnNow_);
}

float UiRenderer::appeared(const SceneObject& o, double now) const {
    if (appearedAt_.empty()) return 1;
    float shown = 1;
    for (const SceneObject* at = &o; at; at = at->parent())
        if (auto it = appearedAt_.find(at); it != appearedAt_.end())
            shown = std::min(shown, static_cast<float>((now - it->second) / kAppearSeconds));
    shown = std::clamp(shown, 0.0f, 1.0f);
    return shown * shown * (3 - 2 * shown);
}

void UiRenderer::draw(Engine& engine, const PointerLooks& looks) {
    UiSystem& ui = engine.world<UiSystem>();
    const FontMetrics& metrics = ui.fontMetrics();
    const double now = engine.time().realTime();
    ui.elementsInDrawOrder(elements_);
    trackAppearances(now);
    // The topmost backdrop that is fully up hides everything drawn before it.
    std::size_t first = 0;
    for (std::size_t i = elements_.size(); i-- > 0;) {
        const auto* image = elements_[i].object->getComponent<Image>();
        if (image && image->enabled() && image->hidesBelow && drawable(elements_[i].screenRect) &&
            appeared(*elements_[i].object, now) >= 1) {
            first = i;
            break;
        }
    }
    for (std::size_t i = first; i < elements_.size(); ++i) {
        const UiElement& el = elements_[i];
        if (!drawable(el.screenRect) || !el.canvas) continue;
        const SceneObject& o = *el.object;
        const float scale = el.canvas->scaleFactor();
        const float tint = buttonTint(o, looks);
        painter_.setTurn(elementTurn(o, el.screenRect));
        painter_.setOpacity(appeared(o, now));
        for (const auto& c : o.components()) {
            if (c->destroyed() || !c->enabled()) continue;
            Component* p = c.get();
            if (const auto* image = dynamic_cast<const Image*>(p)) {
                drawImage(*image, el.screenRect, scale, tint);
            } else if (const auto* field = dynamic_cast<const TextField*>(p)) {
                drawField(engine, *field, el.screenRect, scale, metrics);
            } else if (const auto* text = dynamic_cast<const Text*>(p)) {
                drawText(*text, el.screenRect, scale, metrics);
            } else if (const auto* slider = dynamic_cast<const Slider*>(p)) {
                drawSlider(*slider, el.screenRect, scale);
            }
        }
    }
    painter_.setTurn({});
    painter_.setOpacity(1);
}

void UiRenderer::drawImage(const Image& image, const UiRect& r, float scale, float tint) {
    const UiColor col = tinted(image.color, tint);
    const float radius = image.cornerRadius * scale;
    if (image.shadow > 0 && col.a > 0) {
        const float depth = image.shadow * scale;
        // An opaque card drawn over it hides the shadow's middle (a picture may be see-through).
        const bool opaqueCard = !image.picture && col.a >= 1;
        painter_.softShadow({r.x, r.y + depth * kShadowDrop, r.width, r.height}, radius, depth,
                            {0, 0, 0, kShadowAlpha * col.a}, opaqueCard ? &r : nullptr);
    }
    if (image.picture)
        painter_.picture(r, image.picture, col);
    else if (radius > 0)
        painter_.roundedRect(r, radius, col);
    else
        painter_.rect(r, col);
}

void UiRenderer::drawSceneFade(Engine& engine, Vec2 screen) {
    const double now = engine.time().realTime();
    // A load asked for in a frame happens at the start of the next: the first picture of the
    // new scene is the first one drawn with no load pending (or with another scene than last).
    if (engine.sceneLoadPending()) {
        loadPending_ = true;
    } else if (loadPending_ || engine.activeSceneIndex() != sceneIndex_) {
        loadPending_ = false;
        sceneAt_ = now;
    }
    sceneIndex_ = engine.activeSceneIndex();
    if (sceneAt_ < 0) return;
    float dark = 1.0f - static_cast<float>((now - sceneAt_) / kSceneFadeSeconds);
    if (dark <= 0) return;
    dark = std::min(dark, 1.0f);
    painter_.setTurn({});
    painter_.setOpacity(1);
    painter_.rect({0, 0, screen.x, screen.y}, {0, 0, 0, dark * dark});
}

void UiRenderer::drawSlider(const Slider& slider, const UiRect& r, float scale) {
    // Drawn over the element's own image (the track): the filled part, then the handle.
    const float f = slider.fraction();
    const UiColor fill = slider.interactable ? kSliderFill : tinted(kSliderFill, kDisabledTint);
    painter_.rect({r.x, r.y, r.width * f, r.height}, fill);
    const float w = std::max(kSliderHandle * scale, 2.0f), h = r.height + kSliderHandle * scale;
    const UiRect handle{r.x + r.width * f - w / 2, r.y + (r.height - h) / 2, w, h};
    painter_.rect(handle, kSliderHandleColor);
    painter_.outline(handle, std::max(1.0f, scale), kCaretColor);
}

void UiRenderer::drawText(const Text& text, const UiRect& r, float scale, const FontMetrics& metrics) {
    if (text.color.a <= 0 || text.text().empty()) return;
    float fontSize = text.fontSize;
    if (const auto* rich = dynamic_cast<const RichTextLabel*>(&text)) {
        lines_ = rich->visibleLines();
    } else {
        // Plain labels wrap within their rectangle, and shrink a little where wrapping is not
        // enough, so text never leaves its button or panel.
        FittedText fit = fitText(text.text(), text.fontSize, r.width / scale, r.height / scale, metrics);
        lines_ = std::move(fit.lines);
        fontSize = fit.fontSize;
    }
    const float px = fontSize * scale, lh = metrics.lineHeight(fontSize) * scale;
    if (text.shadowColor.a > 0) {
        const float drop = std::max(1.0f, std::round(px * kTextShadow));
        painter_.lines(lines_, {r.x + drop, r.y + drop, r.width, r.height}, px, lh, text.alignment,
                       text.shadowColor);
    }
    painter_.lines(lines_, r, px, lh, text.alignment, text.color);
}

void UiRenderer::drawField(Engine& engine, const TextField& field, const UiRect& r, float scale,
                           const FontMetrics& metrics) {
    const bool focused = field.focused();
    const Text* label = field.textComponent.get();
    if (label && !label->object().activeInHierarchy()) label = nullptr;

    // The area and style text is drawn with: the mirroring label's, or the field's own.
    UiRect area = r;
    float fontSize = std::max(1.0f, std::min(r.height / scale * 0.55f, 28.0f));
    TextAlignment alignment = TextAlignment::Left;
    UiColor color{0.1f, 0.1f, 0.1f, 1};
    if (label) {
        if (auto* rt = label->object().getComponent<RectTransform>()) area = rt->screenRect();
        fontSize = label->fontSize;
        alignment = label->alignment;
        color = label->color;
    } else {
        const float pad = kFieldPadding * scale;
        area = {r.x + pad, r.y, std::max(r.width - 2 * pad, 1.0f), r.height};
    }
    const float px = fontSize * scale;
    const float lh = metrics.lineHeight(fontSize) * scale;

    TextEnd end;
    if (field.text().empty()) {
        UiColor faded{color.r, color.g, color.b, color.a * 0.5f};
        lines_.clear();
        if (!field.placeholder.empty() && !focused) lines_.push_back(field.placeholder);
        end = painter_.lines(lines_, area, px, lh, alignment, faded);
        if (!lines_.empty()) {
            // The caret of an empty field sits where the first glyph will go.
            lines_.clear();
            end = painter_.lines(lines_, area, px, lh, alignment, faded);
        }
    } else {
        lines_ = layoutLines(field.text(), fontSize, area.width / scale, false, metrics);
        // The label draws itself as an element of its own; here only its end is needed.
        end = painter_.lines(lines_, area, px, lh, alignment, label ? UiColor{0, 0, 0, 0} : color);
    }
    if (focused && std::fmod(engine.time().realTime(), 1.0) < 0.6) {
        const float w = std::max(1.0f, std::round(2 * scale));
        painter_.rect({end.caret.x + 1, end.caret.y + lh * 0.12f, w, lh * 0.76f},
                      label ? color : kCaretColor);
    }
}

}  // namespace vr::desktop
