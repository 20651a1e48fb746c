// The reveal masks of the cleaning room: surfaces of alpha only, through
// which a find's next picture is drawn (laboratory_grid.h holds the dot grid
// and the masked drawing both rooms use).
#pragma once

#include "engine/types.h"

namespace game {

// The room position of a sprite's top-left corner when drawn at (x, y).
eng::Vec2 sprite_top_left(eng::SpriteId s, double x, double y);

// A mask surface of w × h pixels, made (or made again after the graphics
// system lost it) fully transparent white; true when it was made now.
bool ensure_mask(eng::SurfaceId& mask, int w, int h);
// Fills the mask with fully transparent white.
void clear_mask(eng::SurfaceId mask);

}  // namespace game
