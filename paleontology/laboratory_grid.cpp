/*
 * Samples a picture's alpha into room points, deletes those near a given position, and draws a
 * picture through a wipe surface. Points and surface know nothing of each other: progress is read
 * from the points alone, so what the child sees wiped matches it only as long as the caller feeds
 * both the same position.
 */
#include "paleontology/laboratory_grid.h"

#include <algorithm>

#include "engine/draw.h"

namespace game {

namespace gfx = eng::gfx;

void LabDots::build(eng::SpriteId picture, double left, double top, int cell) {
  dots.clear();
  const int w = gfx::sprite_width(picture), h = gfx::sprite_height(picture);
  const std::vector<uint8_t> px = gfx::sprite_pixels(picture);
  if (cell > 0 && w > 0 && h > 0 && px.size() >= static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
    for (int a = 0; a * cell < w; ++a)
      for (int b = 0; b * cell < h; ++b) {
        // Cell centres can fall outside the picture: at width 50 and cell 20 the columns give 10,
        // 30 and 50, and the last is dropped.
        const int lx = a * cell + cell / 2, ly = b * cell + cell / 2;
        if (lx >= w || ly >= h) continue;
        if (px[(static_cast<size_t>(ly) * static_cast<size_t>(w) + static_cast<size_t>(lx)) * 4 + 3] > kSolidAlpha)
          dots.push_back({left + lx, top + ly});
      }
  }
  dots_count = remaining();
}

int LabDots::erase_near(double x, double y, double radius) {
  const size_t before = dots.size();
  const double r2 = radius * radius;
  // Squared distances spare the root; a point at exactly the radius stays.
  std::erase_if(dots, [&](const eng::Vec2& p) { return (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) < r2; });
  return static_cast<int>(before - dots.size());
}

void draw_screen_through_mask(eng::SpriteId picture, double x, double y, double alpha, eng::SurfaceId mask) {
  if (!gfx::sprite_exists(picture) || !gfx::surface_exists(mask)) return;
  const eng::ShaderId sh = gfx::shader_get("shd_inv_alpha");
  const int sampler = sh ? gfx::shader_sampler(sh, "s_tex") : -1;
  if (sampler < 0) return;
  gfx::DrawStateGuard keep;
  gfx::shader_set(sh);
  gfx::shader_sampler_set(sampler, mask);
  gfx::SpriteDraw d;
  d.x = x;
  d.y = y;
  d.alpha = alpha;
  gfx::draw_sprite(picture, d);
  gfx::shader_reset();
}

}  // namespace game
