/*
 * Samples a picture's alpha at cell centres into a list of room points, which erase_near then
 * thins out as cleaning goes on. The second half handles the mask: ensure_mask makes the surface
 * on demand, clear_mask empties it, and draw_through_mask binds it as the shader's second texture.
 * A missing sprite, surface or shader makes the drawing do nothing.
 */
#include "paleontology/cleaning_grid.h"

#include <algorithm>

#include "engine/draw.h"

namespace game {

namespace gfx = eng::gfx;

void DotGrid::build(eng::SpriteId picture, double left, double top, int cell) {
  dots.clear();
  const int w = gfx::sprite_width(picture), h = gfx::sprite_height(picture);
  const std::vector<uint8_t> px = gfx::sprite_pixels(picture);
  // Pixels take four bytes with alpha last, so this size check keeps the index below in bounds. A
  // picture that fails it leaves an empty grid, for which below() stays false at any share.
  if (cell > 0 && w > 0 && h > 0 && px.size() >= static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
    for (int a = 0; a * cell < w; ++a)
      for (int b = 0; b * cell < h; ++b) {
        // With cell 20 and a width of 50, columns 0 to 2 sample x = 10, 30 and 50; the last lies
        // outside and is skipped.
        const int lx = a * cell + cell / 2, ly = b * cell + cell / 2;
        if (lx >= w || ly >= h) continue;
        const size_t i = (static_cast<size_t>(ly) * static_cast<size_t>(w) + static_cast<size_t>(lx)) * 4 + 3;
        if (px[i] > kSolidAlpha) dots.push_back({left + lx, top + ly});
      }
  }
  dots_count = remaining();
}

int DotGrid::erase_near(double x, double y, double radius) {
  const size_t before = dots.size();
  const double r2 = radius * radius;
  std::erase_if(dots, [&](const eng::Vec2& p) { return (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) < r2; });
  return static_cast<int>(before - dots.size());
}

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

void draw_through_mask(eng::SpriteId picture, double x, double y, eng::SurfaceId mask) {
  if (!gfx::sprite_exists(picture) || !gfx::surface_exists(mask)) return;
  static eng::ShaderId shader{};
  static int sampler = -1;
  // The sampler index belongs to one shader, so both are looked up again when the name yields
  // another handle.
  if (!shader || gfx::shader_get("shd_inv_alpha") != shader) {
    shader = gfx::shader_get("shd_inv_alpha");
    sampler = shader ? gfx::shader_sampler(shader, "s_tex") : -1;
  }
  if (!shader || sampler < 0) return;
  gfx::DrawStateGuard keep;
  gfx::shader_set(shader);
  gfx::shader_sampler_set(sampler, mask);
  gfx::draw_sprite(picture, 0, x, y);
  gfx::shader_reset();
}

}  // namespace game
