/*
 * Repaints each live button image every frame from the index `chosen` returns; unset, it counts as
 * -1, matching none.
 */
#include "scenes/choice_highlight.hpp"

#include "scenes/ui_kit.hpp"

namespace scenes {

void ChoiceHighlight::onUpdate() {
    const int index = chosen ? chosen() : -1;
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (vr::Image* image = choices[i].get())
            image->color = static_cast<int>(i) == index ? kButton : kButtonDark;
}

}  // namespace scenes
