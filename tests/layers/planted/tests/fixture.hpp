#pragma once
#include "game/shell/menu.hpp"
