#pragma once
#include "engine/clock.hpp"
