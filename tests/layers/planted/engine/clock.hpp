#pragma once
#include <chrono>
#include "engine/time.hpp"
#include "game/shell/menu.hpp"
