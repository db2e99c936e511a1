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

void UiRenderer::draw(Engine& engine, const PointerLooks& looks) {
    UiSystem& ui = engine.world<UiSystem>();
    const FontMetrics& metrics = ui.fontMetrics();
    ui.elementsInDrawOrder(elements_);
    for (const UiElement& el : elements_) {
        if (!drawable(el.screenRect) || !el.canvas) continue;
        const SceneObject& o = *el.object;
        const float scale = el.canvas->scaleFactor();
        const float tint = buttonTint(o, looks);
        painter_.setTurn(elementTurn(o, el.screenRect));
        for (const auto& c : o.components()) {
            if (c->destroyed() || !c->enabled()) continue;
            Component* p = c.get();
            if (const auto* image = dynamic_cast<const Image*>(p)) {
                UiColor col = tinted(image->color, tint);
                if (image->picture)
                    painter_.picture(el.screenRect, image->picture, col);
                else
                    painter_.rect(el.screenRect, col);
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
    if (const auto* rich = dynamic_cast<const RichTextLabel*>(&text))
        lines_ = rich->visibleLines();
    else  // plain labels wrap within their rectangle too, so text never leaves its panel sideways
        lines_ = layoutLines(text.text(), text.fontSize, r.width / scale, true, metrics);
    painter_.lines(lines_, r, text.fontSize * scale, metrics.lineHeight(text.fontSize) * scale,
                   text.alignment, text.color);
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
