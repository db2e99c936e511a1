// The start scene's two components: SceneLoad hands over to the splash scene; PluginManager
// keeps its object (where the long-lived services sit) alive across scene loads.
#pragma once

#include "engine/component.hpp"

namespace game {

class SceneLoad : public vr::Component {
protected:
    void onStart() override;
};

class PluginManager : public vr::Component {
protected:
    void onCreate() override;
};

}  // namespace game
