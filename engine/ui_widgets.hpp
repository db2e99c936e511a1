// UI widgets: components on objects that carry a RectTransform (engine/ui.hpp). Pictures and
// labels are drawn by the front end; buttons, text fields, event triggers and drag handlers get
// pointer events from the UiSystem.
//
//   Image, Text, RichTextLabel    what is drawn; raycastTarget makes an element catch the pointer
//   Button                        click listeners, each named after the operation it calls
//   TextField                     single-line text entry, focused by a click
//   EventTrigger, DragHandler     pointer callbacks by event kind; drag receivers
//   Slider                        a value in a range, set by dragging across the element
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/picture.hpp"
#include "engine/ref.hpp"

namespace vr {

class SceneObject;

/// Linear RGBA, each 0..1.
struct UiColor {
    float r = 1, g = 1, b = 1, a = 1;
    friend constexpr bool operator==(UiColor, UiColor) = default;
};

/// A pointer event. Positions and deltas in window pixels, origin top-left, y down.
struct PointerEventData {
    Vec2 position{};
    /// Movement since the previous event of this drag; for BeginDrag and the first Drag, the
    /// movement since the press.
    Vec2 delta{};
    Vec2 pressPosition{};
};

enum class EventKind : std::uint8_t { PointerClick, PointerDown, PointerUp, BeginDrag, Drag, EndDrag };

/// Implemented by components that want the drags begun on their element (or on an element below
/// it in the hierarchy that does not take drags itself).
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void onBeginDrag(const PointerEventData& /*event*/) {}
    virtual void onDrag(const PointerEventData& /*event*/) {}
    virtual void onEndDrag(const PointerEventData& /*event*/) {}
};

// Drawn elements ---------------------------------------------------------------------------------

class Image : public Component {
public:
    Image() = default;
    explicit Image(PictureRef pic) : picture(std::move(pic)) {}

    PictureRef picture;  // none: a plain rectangle of the colour
    UiColor color{};     // multiplies the picture
    bool raycastTarget = true;

    // Style, for the front end's drawing only.
    float cornerRadius = 0;  // canvas units; a plain rectangle's corners rounded
    float shadow = 0;        // canvas units: a soft drop shadow this deep under the element
    /// A backdrop: the UI drawn before it (lower canvases, earlier siblings and their
    /// children) is not drawn while it shows, so nothing of it shows through.
    bool hidesBelow = false;
};

enum class TextAlignment : std::uint8_t {
    TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight
};

class Text : public Component {
public:
    Text() = default;
    /// The authored text, set without a trace line.
    explicit Text(std::string text) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    /// Writes the trace line "text" (obj, value) when the text changes.
    void setText(std::string text);
    /// For a readout that changes all the time (a speedometer): no trace line.
    void setReadout(std::string text) { text_ = std::move(text); }

    float fontSize = 24;  // canvas units
    UiColor color{};
    TextAlignment alignment = TextAlignment::Center;
    /// Labels let the pointer through unless told otherwise.
    bool raycastTarget = false;
    /// Style: a shadow drawn under the glyphs, a little down and right; none when clear.
    UiColor shadowColor{0, 0, 0, 0};

private:
    std::string text_;
};

enum class TextOverflow : std::uint8_t {
    Overflow,  // every line is drawn, past the rectangle if need be
    Truncate,  // only the lines that fit the rectangle's height
    Ellipsis,  // as Truncate, the last kept line ending in "…" when lines were cut
};

/// A label laid out within its rectangle's width, measured with the UiSystem's font metrics.
class RichTextLabel : public Text {
public:
    using Text::Text;

    bool wordWrap = true;
    TextOverflow overflow = TextOverflow::Overflow;

    /// Every laid-out line (word wrap within the rectangle's width when wordWrap is on).
    std::vector<std::string> lines() const;
    /// Line count x line height, canvas units; 0 for empty text.
    float preferredHeight() const;
    /// The lines to draw after the overflow mode, against the rectangle's height.
    std::vector<std::string> visibleLines() const;

private:
    float wrapWidth() const;
};

// Controls ---------------------------------------------------------------------------------------

struct ClickListener {
    std::string operation;  // the name a script presses it by: "Skip", "lvlbuttons3", "open_rewardpnl"
    std::function<void()> call;
};

/// Clickable only while active, enabled (the component's flag) and interactable.
class Button : public Component {
public:
    bool interactable() const { return interactable_; }
    void setInteractable(bool value) { interactable_ = value; }

    /// Appends a listener; listeners run in the order they were bound.
    void bindClick(std::string operation, std::function<void()> call);
    void removeAllListeners() { listeners_.clear(); }
    const std::vector<ClickListener>& listeners() const { return listeners_; }
    bool hasOperation(std::string_view operation) const;
    /// The first listener's operation, or the object's name when nothing is bound.
    const std::string& operationName() const;

    /// Writes the trace line "click" (obj, op), then runs the listeners. Returns false, and does
    /// nothing, unless the button is active, enabled and interactable.
    bool click();

private:
    bool interactable_ = true;
    std::vector<ClickListener> listeners_;
};

/// Single-line text entry. A click focuses it; typed text goes to the focused field; a press
/// elsewhere, submit or deactivation ends the edit.
class TextField : public Component {
public:
    using ValueListener = std::function<void(const std::string&)>;

    std::string placeholder;  // drawn while the text is empty
    int characterLimit = 0;   // code points; 0 or less: no limit
    bool interactable = true;
    /// A label that mirrors the text, for code that reads the field through a Text.
    Ref<Text> textComponent;
    std::vector<ValueListener> onValueChanged;
    std::vector<ValueListener> onEndEdit;

    const std::string& text() const { return text_; }
    /// Cuts to the character limit; runs onValueChanged when the text changes.
    void setText(std::string text);
    /// Appends typed text: malformed UTF-8 and control characters are dropped, the limit holds.
    void type(std::string_view typed);
    void backspace();

    bool focused() const;
    void focus();
    /// Leaves the field and runs onEndEdit; nothing when not focused.
    void endEdit();

protected:
    void onDisable() override { endEdit(); }

private:
    friend class UiSystem;
    void changed();
    void editEnded();
    std::string text_;
};

/// Pointer callbacks by event kind. Several entries of one kind all run, in order.
class EventTrigger : public Component {
public:
    using Callback = std::function<void(const PointerEventData&)>;
    struct Entry {
        EventKind kind;
        std::vector<Callback> callbacks;
    };

    /// The object's trigger that is not being removed, or a new one.
    static EventTrigger& on(SceneObject& object);

    /// Appends an entry; the reference is valid until entries change.
    Entry& addEntry(EventKind kind, Callback callback);
    Entry& addEntry(EventKind kind, std::function<void()> callback);
    void clearEntries() { entries_.clear(); }
    const std::vector<Entry>& entries() const { return entries_; }
    bool handles(EventKind kind) const;
    bool handlesClick() const;
    bool handlesDrag() const;
    /// Runs the callbacks of every entry of that kind; entries changed by a callback take
    /// effect from the next event.
    void invoke(EventKind kind, const PointerEventData& event);

    /// Clears the entries and destroys the component at the end of the frame.
    void remove();
    bool removing() const { return removing_; }

    /// A press that is held when the trigger goes (its panel hides, it is disabled) lets go:
    /// the pointer-up entries run then, so nothing a hold started stays on for good.
    void onDisable() override;

private:
    void run(EventKind kind, const PointerEventData& event);

    std::vector<Entry> entries_;
    bool removing_ = false;
    bool held_ = false;  // a pointer-down reached it and no pointer-up yet
};

/// A horizontal value control. A drag across its element sets the value from the pointer's x
/// (left edge minValue, right edge maxValue); code sets it with setValue.
class Slider : public Component, public DragHandler {
public:
    using ValueListener = std::function<void(float)>;

    float minValue = 0, maxValue = 1;
    float step = 0;  // the value snaps to minValue + n x step; 0 or less: continuous
    bool interactable = true;
    std::vector<ValueListener> onValueChanged;

    float value() const { return value_; }
    /// Clamped to the range and snapped to the step; writes the trace line "slider" (obj,
    /// value) and runs onValueChanged when the value changes. NaN is ignored.
    void setValue(float value);
    /// Sets, without listeners or trace, what the value shows (a model changed elsewhere).
    void showValue(float value);
    /// Where the value lies in the range, 0..1.
    float fraction() const;
    /// Sets the value from a pointer at window pixels over the element.
    void setFromPointer(Vec2 pixels);

    void onBeginDrag(const PointerEventData& event) override { setFromPointer(event.position); }
    void onDrag(const PointerEventData& event) override { setFromPointer(event.position); }

private:
    float fitted(float value) const;
    float value_ = 0;
};

}  // namespace vr
