/*
 * Lays out UI rectangles, lists elements in draw order and turns pointer state into clicks, drags
 * and text focus. One walk over the canvases, parents before children, yields the elements; hit
 * tests and button lookups read that list backwards, so what is drawn last is met first. A gesture
 * runs from press through moves to release, and the objects it concerns are held as refs and
 * looked up again between deliveries, because a listener may destroy or deactivate them. Polled
 * input is posted to the main thread and ends in the same pointer methods as direct calls.
 */
#include "engine/ui.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/scene_object.hpp"

namespace vr {
namespace {

bool live(const Component& c) { return !c.destroyed() && c.enabled(); }

bool finite(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Whether the element stops the pointer: a raycast picture or label, or any control.
bool catchesPointer(const SceneObject& object) {
    // A picture or label with raycastTarget off doesn't end the search: another component on the
    // same object may still catch the pointer.
    for (auto& c : object.components()) {
        if (!live(*c)) continue;
        Component* p = c.get();
        if (auto* image = dynamic_cast<Image*>(p)) {
            if (image->raycastTarget) return true;
        } else if (auto* text = dynamic_cast<Text*>(p)) {
            if (text->raycastTarget) return true;
        } else if (auto* trigger = dynamic_cast<EventTrigger*>(p)) {
            if (!trigger->removing()) return true;
        } else if (dynamic_cast<Button*>(p) || dynamic_cast<TextField*>(p) ||
                   dynamic_cast<DragHandler*>(p)) {
            return true;
        }
    }
    return false;
}

bool handlesClick(const SceneObject& object) {
    for (auto& c : object.components()) {
        if (!live(*c)) continue;
        if (dynamic_cast<Button*>(c.get()) || dynamic_cast<TextField*>(c.get())) return true;
        if (auto* t = dynamic_cast<EventTrigger*>(c.get()); t && t->handlesClick()) return true;
    }
    return false;
}

bool handlesDrag(const SceneObject& object) {
    for (auto& c : object.components()) {
        if (!live(*c)) continue;
        if (dynamic_cast<DragHandler*>(c.get())) return true;
        if (auto* t = dynamic_cast<EventTrigger*>(c.get()); t && t->handlesDrag()) return true;
    }
    return false;
}

// Starts with the object itself and climbs through its parents, so a press on a button's label
// finds the button. A null start gives null, which lets a missed hit test be passed straight in.
template <class Pred>
SceneObject* nearest(SceneObject* from, Pred pred) {
    for (SceneObject* o = from; o; o = o->parent())
        if (pred(*o)) return o;
    return nullptr;
}

// A ref may still resolve to an object that is marked destroyed or has been deactivated; both
// count as gone here.
SceneObject* usable(const Ref<SceneObject>& ref) {
    SceneObject* o = ref.get();
    return o && !o->destroyed() && o->activeInHierarchy() ? o : nullptr;
}

}  // namespace

// Canvas -------------------------------------------------------------------------------------------

Vec2 Canvas::screenSize() const {
    Vec2 s = engine().world<UiSystem>().screenSize();
    return s.x > 0 && s.y > 0 ? s : referenceResolution;
}

// The smaller ratio wins, so the whole reference area fits the window. With a reference of 800x600
// and a window of 1600x900 the ratios are 2 and 1.5, the scale is 1.5, and rect() is about
// 1066.7x600. The negated comparisons also turn away NaN.
float Canvas::scaleFactor() const {
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0)) return 1.0f;
    Vec2 s = screenSize();
    float scale = std::min(s.x / referenceResolution.x, s.y / referenceResolution.y);
    return scale > 0 && std::isfinite(scale) ? scale : 1.0f;
}

UiRect Canvas::rect() const {
    Vec2 s = screenSize();
    float scale = scaleFactor();
    return {0, 0, s.x / scale, s.y / scale};
}

void Canvas::membership(Membership stage) {
    if (stage == Membership::Created) engine().world<UiSystem>().addCanvas(*this);
    if (stage == Membership::Destroyed) engine().world<UiSystem>().removeCanvas(*this);
}

// RectTransform ----------------------------------------------------------------------------------

UiRect RectTransform::rectIn(const UiRect& parent) const {
    // The anchors span a box inside the parent, sizeDelta grows or shrinks it, and the pivot says
    // which point of the result stays put. On a parent 200 wide at x 0, anchors 0 to 1, sizeDelta
    // -20, pivot 0.5 and no offset give a width of 180 around x 100, so the left edge is at 10.
    Vec2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    Vec2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    Vec2 size = hi - lo + sizeDelta;
    Vec2 pivotAt{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x,
                 lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y};
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

// Ancestors with neither a canvas nor a rectangle are passed over, just as walk hands their
// children the rectangle from further up. With no such ancestor the result is an empty rectangle.
UiRect RectTransform::parentRect() const {
    for (SceneObject* o = object().parent(); o; o = o->parent()) {
        if (auto* c = o->getComponent<Canvas>()) return c->rect();
        if (auto* r = o->getComponent<RectTransform>()) return r->rect();
    }
    return {};
}

UiRect RectTransform::rect() const {
    if (auto* c = object().getComponent<Canvas>()) return c->rect();
    return rectIn(parentRect());
}

UiRect RectTransform::screenRect() const {
    Canvas* c = canvas();
    return rect().scaled(c ? c->scaleFactor() : 1.0f);
}

Canvas* RectTransform::canvas() const { return object().getComponentInParent<Canvas>(); }

void RectTransform::setSize(Vec2 size) {
    if (object().getComponent<Canvas>()) {
        engine().log().error("RectTransform.setSize on " + object().path() +
                             ": a canvas's rectangle follows the window; ignored");
        return;
    }
    UiRect p = parentRect();
    // Solves rectIn for sizeDelta, leaving anchors and pivot alone. With anchors 0 to 1 on a
    // parent 200 wide, asking for 50 stores -150. The size holds only for the parent's present
    // size: a stretched element still follows later changes.
    sizeDelta = {size.x - (anchorMax.x - anchorMin.x) * p.width,
                 size.y - (anchorMax.y - anchorMin.y) * p.height};
}

void RectTransform::stretch() {
    // The pivot needs no reset: with no offset and no sizeDelta its terms cancel in rectIn, which
    // then returns the parent's rectangle.
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {};
    sizeDelta = {};
}

const char* pressResultName(PressResult result) {
    switch (result) {
        case PressResult::Clicked: return "clicked";
        case PressResult::NotFound: return "not found";
        case PressResult::Inactive: return "inactive";
        case PressResult::NotInteractable: return "not interactable";
    }
    return "?";
}

// UiSystem: canvases and drawing -----------------------------------------------------------------

UiSystem::UiSystem(Engine& engine)
    : engine_(engine),
      fontMetrics_(std::make_shared<FixedFontMetrics>()),
      polledDown_(engine.input().pointerDown),
      polledPointer_(engine.input().pointer) {}

void UiSystem::setScreenSize(Vec2 pixels) {
    if (!finite(pixels) || pixels.x < 0 || pixels.y < 0) {
        engine_.log().error("UI screen size " + std::to_string(pixels.x) + "x" +
                            std::to_string(pixels.y) + " is not a window size; kept " +
                            std::to_string(screenSize_.x) + "x" + std::to_string(screenSize_.y));
        return;
    }
    screenSize_ = pixels;
}

void UiSystem::setFontMetrics(std::shared_ptr<const FontMetrics> metrics) {
    // Null brings back the fixed metrics, so fontMetrics_ always points at something.
    fontMetrics_ = metrics ? std::move(metrics) : std::make_shared<FixedFontMetrics>();
}

void UiSystem::addCanvas(Canvas& canvas) { canvases_.push_back(canvas.ref<Canvas>()); }

void UiSystem::removeCanvas(Canvas& canvas) {
    // Empty refs are swept out along with the canvas being removed.
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &canvas; });
}

void UiSystem::sortedCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so canvases with equal sortOrder stay in the order they were added.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
}

std::vector<Canvas*> UiSystem::canvases() const {
    std::vector<Canvas*> out;
    sortedCanvases(out);
    return out;
}

void UiSystem::walk(SceneObject& object, Canvas& canvas, const UiRect& parent, float scale,
                    std::vector<UiElement>& out) const {
    // An inactive object hides its whole subtree.
    if (!object.activeInHierarchy() || object.destroyed()) return;
    if (object.getComponent<Canvas>()) return;  // drawn as a canvas of its own
    UiRect r = parent;
    // An object without a RectTransform yields no element, but its children are still visited and
    // laid out against the rectangle it was given.
    if (auto* rt = object.getComponent<RectTransform>()) {
        r = rt->rectIn(parent);
        out.push_back({&object, &canvas, r.scaled(scale)});
    }
    for (SceneObject* child : object.children()) walk(*child, canvas, r, scale, out);
}

void UiSystem::elementsInDrawOrder(std::vector<UiElement>& out) const {
    out.clear();
    // The scratch list is a member refilled on every call, although the method is const, so two
    // threads must not ask for the order at once.
    sortedCanvases(canvasScratch_);
    for (Canvas* canvas : canvasScratch_) {
        float scale = canvas->scaleFactor();
        UiRect r = canvas->rect();
        out.push_back({&canvas->object(), canvas, r.scaled(scale)});
        for (SceneObject* child : canvas->object().children()) walk(*child, *canvas, r, scale, out);
    }
}

std::vector<UiElement> UiSystem::elementsInDrawOrder() const {
    std::vector<UiElement> out;
    elementsInDrawOrder(out);
    return out;
}

SceneObject* UiSystem::hitTest(Vec2 pixels) const {
    auto elements = elementsInDrawOrder();
    // An element that doesn't catch the pointer lets it through to whatever lies beneath.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->screenRect.contains(pixels) && catchesPointer(*it->object)) return it->object;
    return nullptr;
}

// UiSystem: pointer ------------------------------------------------------------------------------

void UiSystem::pointerDown(Vec2 pixels) {
    // One gesture at a time: a second press before the release is ignored.
    if (down_) return;
    if (!finite(pixels)) {
        engine_.log().error("UI pointer press at a non-finite position; ignored");
        return;
    }
    down_ = true;
    dragging_ = false;
    pressPosition_ = lastPosition_ = pixels;
    SceneObject* hit = hitTest(pixels);
    // The click and drag targets are sought separately from the same hit. For a button inside a
    // draggable panel, the button is pressed while the panel takes the drag.
    SceneObject* press = nearest(hit, handlesClick);
    SceneObject* drag = nearest(hit, handlesDrag);
    pressObject_ = press ? press->ref() : Ref<SceneObject>{};
    dragObject_ = drag ? drag->ref() : Ref<SceneObject>{};
    // A press on the focused field keeps its focus. A press anywhere else, empty space included,
    // ends the edit before the pressed object hears PointerDown.
    if (TextField* f = focused_.get(); f && (!press || press->getComponent<TextField>() != f)) f->endEdit();
    if (press) deliverTrigger(*press, EventKind::PointerDown, {pixels, {}, pressPosition_});
}

void UiSystem::pointerMove(Vec2 pixels) {
    if (!finite(pixels)) {
        engine_.log().error("UI pointer move to a non-finite position; ignored");
        return;
    }
    if (!down_) {
        lastPosition_ = pixels;
        return;
    }
    Vec2 delta = pixels - lastPosition_;
    // No movement means no event, so the move made by pointerUp adds no extra Drag when the
    // pointer is already there.
    if (delta == Vec2{}) return;
    lastPosition_ = pixels;
    SceneObject* drag = usable(dragObject_);
    if (!drag) return;
    if (!dragging_) {
        // Travel is measured from the press, not the last move, so slow small moves add up to a
        // drag. The first Drag carries all of it: if x goes 0, 4, 8 and only 8 reaches the
        // threshold, that event reports 8 rather than 4, and the Drag deltas still sum to the full
        // movement.
        Vec2 travel = pixels - pressPosition_;
        if (travel.length() < kDragThreshold) return;
        dragging_ = true;
        PointerEventData begin{pixels, travel, pressPosition_};
        deliverDrag(*drag, EventKind::BeginDrag, begin);
        if ((drag = usable(dragObject_))) deliverDrag(*drag, EventKind::Drag, begin);
        return;
    }
    deliverDrag(*drag, EventKind::Drag, {pixels, delta, pressPosition_});
}

void UiSystem::pointerUp(Vec2 pixels) {
    if (!down_) return;
    if (!finite(pixels)) pixels = lastPosition_;
    // Brings the drag up to the release point, and may even start one, so dragging_ has to be read
    // after it.
    pointerMove(pixels);
    PointerEventData event{pixels, {}, pressPosition_};
    bool dragged = dragging_;
    // Kept only to compare identity with the pressed object below; EndDrag goes through a fresh
    // lookup.
    SceneObject* drag = dragObject_.get();
    if (SceneObject* d = dragged ? usable(dragObject_) : nullptr) deliverDrag(*d, EventKind::EndDrag, event);
    if (SceneObject* p = usable(pressObject_)) deliverTrigger(*p, EventKind::PointerUp, event);
    // A drag taken by another element than the pressed one cancels the click.
    SceneObject* press = usable(pressObject_);
    // The release must also lead to the same click handler as the press, so sliding off a button
    // before letting go cancels its click. An element that was dragged itself and is released over
    // itself still gets one.
    if (press && !(dragged && drag != press) && nearest(hitTest(pixels), handlesClick) == press)
        clickObject(*press, event);
    resetPointer();
}

void UiSystem::resetPointer() {
    down_ = false;
    dragging_ = false;
    pressObject_.reset();
    dragObject_.reset();
}

void UiSystem::clickObject(SceneObject& object, const PointerEventData& event) {
    auto components = object.components();  // a listener may add or remove components
    for (auto& c : components) {
        // Checked at each turn rather than beforehand, so a component disabled by an earlier
        // listener doesn't get the click.
        if (!c->isActiveAndEnabled()) continue;
        if (auto* button = dynamic_cast<Button*>(c.get()))
            button->click();
        else if (auto* trigger = dynamic_cast<EventTrigger*>(c.get()))
            trigger->invoke(EventKind::PointerClick, event);
        else if (auto* field = dynamic_cast<TextField*>(c.get()))
            field->focus();
    }
}

void UiSystem::deliverDrag(SceneObject& object, EventKind kind, const PointerEventData& event) {
    auto components = object.components();
    for (auto& c : components) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* handler = dynamic_cast<DragHandler*>(c.get())) {
            engine_.guarded(*c, "onDrag", [&] {
                if (kind == EventKind::BeginDrag)
                    handler->onBeginDrag(event);
                else if (kind == EventKind::Drag)
                    handler->onDrag(event);
                else
                    handler->onEndDrag(event);
            });
        }
        // A component is offered the drag as a handler and as a trigger, and an object with both
        // kinds of component has both told, in component order.
        if (auto* trigger = dynamic_cast<EventTrigger*>(c.get())) trigger->invoke(kind, event);
    }
}

void UiSystem::deliverTrigger(SceneObject& object, EventKind kind, const PointerEventData& event) {
    for (EventTrigger* trigger : object.getComponents<EventTrigger>())
        if (trigger->isActiveAndEnabled()) trigger->invoke(kind, event);
}

void UiSystem::lateFrame() {
    // pollPosted_ keeps at most one read waiting in the main thread's queue.
    if (!pollInput || pollPosted_) return;
    const InputState& in = engine_.input();
    if (in.pointer == polledPointer_ && in.pointerDown == polledDown_) return;
    // Handled at the next frame's start, outside the engine's walk over its systems, so that a
    // click listener may bring up a world piece of its own.
    pollPosted_ = true;
    engine_.mainThread().post([this] {
        pollPosted_ = false;
        readInput();
    });
}

void UiSystem::readInput() {
    if (!pollInput) return;
    // Input is read afresh when the posted job runs, so it acts on the state of that moment, not
    // the one that caused the post.
    const InputState& in = engine_.input();
    // Movement goes before the button change: a drag reaches its last position before the release
    // ends it, and a press finds lastPosition_ up to date.
    if (in.pointer != polledPointer_) {
        polledPointer_ = in.pointer;
        pointerMove(in.pointer);
    }
    if (in.pointerDown != polledDown_) {
        polledDown_ = in.pointerDown;
        if (polledDown_)
            pointerDown(in.pointer);
        else
            pointerUp(in.pointer);
    }
}

void UiSystem::sceneUnloading() {
    // Nothing of the old scene hears about it: no end of drag, no end of edit.
    resetPointer();
    // Dropped directly, because setFocus(nullptr) would call editEnded on the old field.
    focused_.reset();
}

// UiSystem: text entry ---------------------------------------------------------------------------

void UiSystem::setFocus(TextField* field) {
    TextField* old = focused_.get();
    if (old == field) return;
    // The new focus is in place before the old field is told, so anything run by editEnded already
    // sees it. Setting the same field again does nothing and ends no edit.
    focused_ = field ? field->ref<TextField>() : Ref<TextField>{};
    if (old) old->editEnded();
}

void UiSystem::typeText(std::string_view typed) {
    if (TextField* f = focused_.get(); f && f->isActiveAndEnabled()) f->type(typed);
}

void UiSystem::backspace() {
    if (TextField* f = focused_.get(); f && f->isActiveAndEnabled()) f->backspace();
}

void UiSystem::submit() {
    // Unlike typing, this doesn't ask whether the field is active, so an edit can be ended on a
    // field disabled meanwhile.
    if (TextField* f = focused_.get()) f->endEdit();
}

// UiSystem: buttons by name ----------------------------------------------------------------------

std::vector<Button*> UiSystem::buttonsTopmostFirst() const {
    std::vector<Button*> out;
    // Keeps a button found among the drawn elements from being listed again by the pass over all
    // objects; it stays at its drawn position.
    std::unordered_set<const Button*> seen;
    auto elements = elementsInDrawOrder();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        for (Button* b : it->object->getComponents<Button>())
            if (seen.insert(b).second) out.push_back(b);
    // Then the ones not drawn (inactive, or outside any canvas), in creation order.
    for (auto& o : engine_.objects())
        if (!o->destroyed())
            for (Button* b : o->getComponents<Button>())
                if (seen.insert(b).second) out.push_back(b);
    return out;
}

namespace {

// Object names are tried over the whole list before operations, so a button lower down with the
// right name beats a topmost one that merely has an operation so called. A match that fails the
// filter doesn't stop the search.
template <class Pred>
Button* pick(const std::vector<Button*>& buttons, std::string_view name, Pred ok) {
    for (Button* b : buttons)
        if (b->object().name() == name && ok(*b)) return b;
    for (Button* b : buttons)
        if (b->hasOperation(name) && ok(*b)) return b;
    return nullptr;
}

}  // namespace

Button* UiSystem::findButton(std::string_view name) const {
    return pick(buttonsTopmostFirst(), name, [](const Button& b) { return b.isActiveAndEnabled(); });
}

PressResult UiSystem::press(std::string_view name) {
    auto buttons = buttonsTopmostFirst();
    // The filter is loosened step by step, so a usable button is clicked even when a disabled one
    // of the same name lies above it, and otherwise the result gives the mildest reason that
    // applies. Nothing here tests whether the button is covered: a press by name reaches one
    // beneath a panel, which backButton would leave out.
    if (Button* b = pick(buttons, name, [](const Button& b) { return b.isActiveAndEnabled() && b.interactable(); })) {
        b->click();
        return PressResult::Clicked;
    }
    if (pick(buttons, name, [](const Button& b) { return b.isActiveAndEnabled(); }))
        return PressResult::NotInteractable;
    if (pick(buttons, name, [](const Button&) { return true; })) return PressResult::Inactive;
    return PressResult::NotFound;
}

std::optional<std::string> UiSystem::pressName(const SceneObject& object) const {
    const Button* b = object.getComponent<Button>();
    if (!b || !b->isActiveAndEnabled() || !b->interactable()) return std::nullopt;
    // A name is returned only if looking it up leads back to this button. Of two active buttons
    // named "ok" the upper one gets that name; the lower must be found by its operation name or
    // has none.
    if (findButton(object.name()) == b) return object.name();
    if (findButton(b->operationName()) == b) return b->operationName();
    return std::nullopt;
}

void UiSystem::buttonClicked(Button& button) {
    if (clickHook_) engine_.guarded(button, "click hook", [&] { clickHook_(button); });
}

Button* UiSystem::backButton() const {
    if (!backChooser_) return nullptr;
    // Only what a pointer could press: a button under a loading or ad panel is out of reach,
    // or a second Escape would pause again behind the pause's own ad.
    std::vector<Button*> reachable;
    auto elements = elementsInDrawOrder();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        const UiRect& r = it->screenRect;
        // Tests the centre of the rectangle only. A label over the button still counts, since the
        // search climbs from it to the button, but a panel picture covering that point rules the
        // button out.
        if (nearest(hitTest({r.x + r.width / 2, r.y + r.height / 2}), handlesClick) != it->object) continue;
        for (Button* b : it->object->getComponents<Button>())
            if (b->isActiveAndEnabled() && b->interactable()) reachable.push_back(b);
    }
    // The list runs topmost first and may be empty, so the chooser has to cope with having no
    // candidates.
    return backChooser_(reachable);
}

}  // namespace vr
