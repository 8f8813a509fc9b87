#include "game/pixel_art.h"

#include "engine/core/banned.h"
