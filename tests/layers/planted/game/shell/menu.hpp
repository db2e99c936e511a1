#pragma once
#include "platform/options/options.hpp"
