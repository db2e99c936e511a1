/*
 * Settles at creation which InAppReview stays reachable through Instance.
 */
#include "game/services/inert_components.hpp"

#include "engine/engine.hpp"

namespace game {

void InAppReview::onCreate() {
    if (Instance)
        engine().destroy(object());
    else
        Instance = ref<InAppReview>();
}

}  // namespace game
