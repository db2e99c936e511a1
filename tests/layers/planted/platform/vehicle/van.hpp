#pragma once
#include "engine/clock.hpp"
#include "platform/ads_sdk/banner.hpp"
