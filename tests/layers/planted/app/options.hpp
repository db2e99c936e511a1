#pragma once
#include "desktop/window.hpp"
#include "game/shell/menu.hpp"
#include "scenes/menu_scene.hpp"
