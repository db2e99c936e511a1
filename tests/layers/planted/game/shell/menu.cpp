#include "menu.hpp"

#include <SDL.h>
#include <vector>

#include "../../desktop/window.hpp"
#include "desktop/window.hpp"
#include "engine/clock.hpp"
  #  include "game/../desktop/window.hpp"
#include "game/shell/menu.hpp"
#include "platform/vehicle/van.hpp"
#include "tests/fixture.hpp"
#include "../../../outside.hpp"
