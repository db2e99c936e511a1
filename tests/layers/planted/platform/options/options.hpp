#pragma once
#include "platform/vehicle/van.hpp"
