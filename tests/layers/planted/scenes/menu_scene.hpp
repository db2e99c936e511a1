#pragma once
#include "app/options.hpp"
#include "engine/clock.hpp"
#include "game/shell/menu.hpp"
#include "platform/ads_sdk/banner.hpp"
