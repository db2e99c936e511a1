#pragma once
#include <GL/glcorearb.h>
#include <SDL.h>
#include "platform/vehicle/van.hpp"
#include "scenes/menu_scene.hpp"
