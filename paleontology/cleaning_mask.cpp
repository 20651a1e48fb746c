/*
 * Creates a mask surface only when the handle has no live one, so repeated ensure_mask calls keep
 * what was painted, and a true result means the mask starts empty again.
 */
#include "paleontology/cleaning_mask.h"

#include "engine/draw.h"

namespace game {

namespace gfx = eng::gfx;

eng::Vec2 sprite_top_left(eng::SpriteId s, double x, double y) {
  return {x - gfx::sprite_xorigin(s), y - gfx::sprite_yorigin(s)};
}

bool ensure_mask(eng::SurfaceId& mask, int w, int h) {
  if (gfx::surface_exists(mask)) return false;
  mask = gfx::surface_create(w, h);
  clear_mask(mask);
  return true;
}

void clear_mask(eng::SurfaceId mask) {
  if (!gfx::surface_exists(mask)) return;
  gfx::surface_set_target(mask);
  gfx::clear(eng::kWhite, 0);
  gfx::surface_reset_target();
}

}  // namespace game
