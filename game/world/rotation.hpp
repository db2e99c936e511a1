// A prop that spins about its own axes.
#pragma once

#include "engine/component.hpp"

namespace game {

/// Each frame turns the object by speed x the frame's scaled time about each chosen axis of its
/// own, x first, then y, then z.
class Rotation : public vr::Component {
public:
    float speed = 0.0f;  // degrees per second
    bool x = false;
    bool y = false;
    bool z = false;

protected:
    void onUpdate() override;
};

}  // namespace game
