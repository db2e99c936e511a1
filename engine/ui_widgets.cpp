/*
 * Implements the behaviour of labels, buttons, text fields, event triggers and sliders. Setters
 * drop a value that changes nothing, store a new one and then report it, so setting the same value
 * again from a listener does not loop. Listener lists are copied before they are run, because a
 * listener may edit the list it is called from. Sizes come from the RectTransform on the same
 * object, while fonts and the focused field belong to the UiSystem.
 */
#include "engine/ui_widgets.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"
#include "engine/ui.hpp"

namespace vr {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// Line count that fits a height; the slack absorbs float error on an exact fit.
std::size_t linesThatFit(float height, float lineHeight) {
    // Written as negated comparisons so that NaN also gives 0 and never reaches the cast to an
    // integer.
    if (!(lineHeight > 0) || !(height > 0)) return 0;
    return static_cast<std::size_t>(std::floor(height / lineHeight + 1e-4f));
}

// A limit of 0 or less means no limit. Whole code points are stepped over, so the cut never splits
// a sequence: limit 2 on "aéb" keeps three bytes.
void cutToCodePoints(std::string& text, int limit) {
    if (limit <= 0) return;
    std::size_t i = 0;
    char32_t cp = 0;
    for (int n = 0; n < limit && i < text.size(); ++n) decodeUtf8(text, i, cp);
    text.resize(i);
}

// Single-line entry: no control characters (C0, DEL, C1).
bool typable(char32_t cp) { return cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0); }

}  // namespace

// Text -------------------------------------------------------------------------------------------

void Text::setText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    engine().trace().event("text").str("obj", object().name()).str("value", text_);
}

// Without a RectTransform the width is 0, which layoutLines takes as no wrapping.
float RichTextLabel::wrapWidth() const {
    auto* rt = object().getComponent<RectTransform>();
    return rt ? rt->rect().width : 0.0f;
}

std::vector<std::string> RichTextLabel::lines() const {
    return layoutLines(text(), fontSize, wrapWidth(), wordWrap, engine().world<UiSystem>().fontMetrics());
}

// Counts all laid-out lines, not just the visible ones, so the result is the height the text wants
// whatever the overflow mode. Three lines at size 20 with the fixed metrics give 3 * 24 = 72.
float RichTextLabel::preferredHeight() const {
    const FontMetrics& metrics = engine().world<UiSystem>().fontMetrics();
    return static_cast<float>(lines().size()) * metrics.lineHeight(fontSize);
}

std::vector<std::string> RichTextLabel::visibleLines() const {
    auto all = lines();
    auto* rt = object().getComponent<RectTransform>();
    if (overflow == TextOverflow::Overflow || !rt) return all;
    const FontMetrics& metrics = engine().world<UiSystem>().fontMetrics();
    UiRect r = rt->rect();
    std::size_t fit = linesThatFit(r.height, metrics.lineHeight(fontSize));
    if (fit >= all.size()) return all;
    all.resize(fit);
    if (overflow == TextOverflow::Ellipsis && fit > 0) {
        std::string& last = all.back();
        float room = r.width - textWidth(kEllipsis, fontSize, metrics);
        // Trailing spaces go too, so the ellipsis follows a glyph. With 5 units a glyph and a
        // width of 50, room is 45 and a last line of ten glyphs loses one. If the ellipsis alone
        // is too wide, the line is emptied and the ellipsis still added.
        while (!last.empty() && (last.back() == ' ' || textWidth(last, fontSize, metrics) > room))
            popCodePoint(last);
        last += kEllipsis;
    }
    return all;
}

// Button -----------------------------------------------------------------------------------------

void Button::bindClick(std::string operation, std::function<void()> call) {
    listeners_.push_back({std::move(operation), std::move(call)});
}

bool Button::hasOperation(std::string_view operation) const {
    for (auto& l : listeners_)
        if (l.operation == operation) return true;
    return false;
}

// The reference may point into the listener list, so do not hold it across a change of the
// bindings.
const std::string& Button::operationName() const {
    return listeners_.empty() ? object().name() : listeners_.front().operation;
}

// Returns true for an accepted click even when no listener is bound. The listeners are copied
// after buttonClicked returns, so a binding changed during that call already counts for this
// click.
bool Button::click() {
    if (!isActiveAndEnabled() || !interactable_) return false;
    engine().trace().event("click").str("obj", object().name()).str("op", operationName());
    engine().world<UiSystem>().buttonClicked(*this);
    auto listeners = listeners_;  // a listener may rebind the button
    for (auto& l : listeners)
        if (l.call) engine().guarded(*this, "onClick", l.call);
    return true;
}

// TextField --------------------------------------------------------------------------------------

void TextField::setText(std::string text) {
    // Cut before comparing: with limit 3 and text "abc", setting "abcd" is no change and tells no
    // listener.
    cutToCodePoints(text, characterLimit);
    if (text == text_) return;
    text_ = std::move(text);
    changed();
}

// Malformed bytes and control characters are skipped without using up the limit. With limit 5 and
// text "abc", typing "d\nefg" adds "de". The whole batch makes one change notice, and none if
// nothing was added.
void TextField::type(std::string_view typed) {
    std::size_t count = codePointCount(text_);
    const auto limit = static_cast<std::size_t>(characterLimit > 0 ? characterLimit : 0);
    std::string added;
    for (std::size_t i = 0; i < typed.size();) {
        char32_t cp = 0;
        if (!decodeUtf8(typed, i, cp) || !typable(cp)) continue;
        if (limit > 0 && count >= limit) break;
        appendUtf8(added, cp);
        ++count;
    }
    if (added.empty()) return;
    text_ += added;
    changed();
}

void TextField::backspace() {
    if (text_.empty()) return;
    popCodePoint(text_);
    changed();
}

void TextField::changed() {
    // The label is updated first, so listeners already find it showing the new text.
    if (Text* label = textComponent.get()) label->setText(text_);
    const std::string value = text_;  // a listener may change the text
    auto listeners = onValueChanged;
    for (auto& l : listeners)
        if (l) engine().guarded(*this, "onValueChanged", [&] { l(value); });
}

bool TextField::focused() const { return engine().world<UiSystem>().focusedField() == this; }

void TextField::focus() {
    if (!interactable || !isActiveAndEnabled()) return;
    engine().world<UiSystem>().setFocus(this);
}

void TextField::endEdit() {
    // The check keeps a field that is not being edited from ending another field's edit.
    if (focused()) engine().world<UiSystem>().setFocus(nullptr);
}

void TextField::editEnded() {
    const std::string value = text_;
    auto listeners = onEndEdit;
    for (auto& l : listeners)
        if (l) engine().guarded(*this, "onEndEdit", [&] { l(value); });
}

// EventTrigger -----------------------------------------------------------------------------------

EventTrigger& EventTrigger::on(SceneObject& object) {
    // Passes over a trigger already marked by remove(), so new entries do not land on one that is
    // going away.
    for (EventTrigger* t : object.getComponents<EventTrigger>())
        if (!t->removing_) return *t;
    return object.addComponent<EventTrigger>();
}

EventTrigger::Entry& EventTrigger::addEntry(EventKind kind, Callback callback) {
    // An entry without callbacks still counts in handles(), and so in handlesClick() and
    // handlesDrag().
    entries_.push_back({kind, {}});
    if (callback) entries_.back().callbacks.push_back(std::move(callback));
    return entries_.back();
}

EventTrigger::Entry& EventTrigger::addEntry(EventKind kind, std::function<void()> callback) {
    // An empty function must not be wrapped: the lambda would make a non-empty Callback that
    // passes the check in run() and throws when called.
    if (!callback) return addEntry(kind, Callback{});
    return addEntry(kind, Callback([call = std::move(callback)](const PointerEventData&) { call(); }));
}

bool EventTrigger::handles(EventKind kind) const {
    for (auto& e : entries_)
        if (e.kind == kind) return true;
    return false;
}

bool EventTrigger::handlesClick() const {
    return handles(EventKind::PointerClick) || handles(EventKind::PointerDown) || handles(EventKind::PointerUp);
}

bool EventTrigger::handlesDrag() const {
    return handles(EventKind::BeginDrag) || handles(EventKind::Drag) || handles(EventKind::EndDrag);
}

void EventTrigger::invoke(EventKind kind, const PointerEventData& event) {
    if (!isActiveAndEnabled()) return;
    // held_ changes before the callbacks run. If a PointerDown callback disables the trigger,
    // onDisable still sends the PointerUp; if a PointerUp callback does so, no second one follows.
    if (kind == EventKind::PointerDown) held_ = true;
    if (kind == EventKind::PointerUp) held_ = false;
    run(kind, event);
}

void EventTrigger::onDisable() {
    if (!held_) return;
    held_ = false;
    // Calls run() directly, since invoke() turns away a trigger that is no longer active and
    // enabled. The event carries default data, as no real pointer release lies behind it.
    run(EventKind::PointerUp, {});
}

void EventTrigger::run(EventKind kind, const PointerEventData& event) {
    if (!handles(kind)) return;
    std::vector<Callback> calls;  // callbacks may add or clear entries
    for (auto& e : entries_)
        if (e.kind == kind) calls.insert(calls.end(), e.callbacks.begin(), e.callbacks.end());
    for (auto& call : calls)
        if (call) engine().guarded(*this, "EventTrigger", [&] { call(event); });
}

void EventTrigger::remove() {
    if (removing_) return;
    removing_ = true;
    // Clearing the entries makes handles() false at once, without waiting for the destruction, and
    // leaves onDisable no callback to run.
    entries_.clear();
    engine().destroy(*this);
}

// Slider -----------------------------------------------------------------------------------------

float Slider::fitted(float v) const {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    // Steps count from the lower bound, and min() keeps the upper bound reachable when the range
    // is no multiple of step. For 0 to 10 with step 4, 9 gives 8, while 10 rounds to 12 and is
    // held at 10.
    if (step > 0) v = std::min(hi, lo + std::round((v - lo) / step) * step);
    return v;
}

void Slider::setValue(float v) {
    // NaN would pass through the clamp and, never being equal to itself, count as a change every
    // time.
    if (std::isnan(v)) return;
    v = fitted(v);
    if (v == value_) return;
    value_ = v;
    engine().trace().event("slider").str("obj", object().name()).realf("value", value_);
    const auto listeners = onValueChanged;  // a listener may change the list
    for (const auto& listener : listeners)
        if (listener) listener(value_);
}

// Fits and stores the value without a trace line or a call to the listeners.
void Slider::showValue(float v) {
    if (!std::isnan(v)) value_ = fitted(v);
}

float Slider::fraction() const {
    // The span keeps its sign so that a reversed range works: from 10 to 0, value 7 gives -3 / -10
    // = 0.3. The clamp covers bounds changed after the value was stored.
    const float span = maxValue - minValue;
    return span != 0 ? std::clamp((value_ - minValue) / span, 0.0f, 1.0f) : 0.0f;
}

void Slider::setFromPointer(Vec2 pixels) {
    if (!interactable || !isActiveAndEnabled()) return;
    auto* rt = object().getComponent<RectTransform>();
    if (!rt) return;
    const UiRect r = rt->screenRect();
    if (!(r.width > 0) || !std::isfinite(pixels.x)) return;
    // Both sides are window pixels. With the left edge at 100 and width 200, pixel 150 gives t =
    // 0.25, which is 2 on a range of 0 to 8 before setValue applies the step.
    const float t = std::clamp((pixels.x - r.x) / r.width, 0.0f, 1.0f);
    setValue(minValue + t * (maxValue - minValue));
}

}  // namespace vr
