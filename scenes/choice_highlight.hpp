// Shows which button of a group is the current choice: the chosen one in the bright button
// colour, the others dark. Follows `chosen` every frame, so it agrees with whatever set it.
#pragma once

#include <functional>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"

namespace scenes {

class ChoiceHighlight : public vr::Component {
public:
    std::vector<vr::Ref<vr::Image>> choices;
    /// The index of the chosen button; any other value highlights none.
    std::function<int()> chosen;

protected:
    void onStart() override { onUpdate(); }
    void onUpdate() override;
};

}  // namespace scenes
