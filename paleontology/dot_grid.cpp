/*
 * Turns the solid pixels of a picture into a thinning list of room points, and draws a picture
 * with its alpha scaled by a mask surface. build places the points for a picture drawn by its
 * origin and records their number; erase_near removes some, so left() against start_count gives
 * the progress.
 */
#include "paleontology/dot_grid.h"

#include <algorithm>

#include "engine/collision.h"
#include "engine/draw.h"

namespace game {

namespace gfx = eng::gfx;

namespace {
constexpr uint8_t kSolidAlpha = 150;
}

void DotGrid::build(eng::SpriteId picture, double x, double y, int cell) {
  dots.clear();
  // Both fields are reset before the checks, so a rebuild that fails leaves an empty grid and not
  // the old count.
  start_count = 0;
  if (!gfx::sprite_exists(picture) || gfx::sprite_is_skeletal(picture) || cell <= 0) return;
  eng::collision::sprite_collision_mask(picture, true, kSolidAlpha, true);
  const int w = gfx::sprite_width(picture), h = gfx::sprite_height(picture);
  const std::vector<uint8_t> px = gfx::sprite_pixels(picture);
  if (px.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return;
  // x and y are where the origin is drawn; taking the origin off gives the corner that pixel
  // offsets count from.
  const double left = x - gfx::sprite_xorigin(picture), top = y - gfx::sprite_yorigin(picture);
  // Floating-point division keeps a partial last cell: width 55 with cell 20 gives 2.75, so column
  // 2 is tried and its centre at 50 still fits.
  const double cols = static_cast<double>(w) / cell, rows = static_cast<double>(h) / cell;
  for (int a = 0; a < cols; ++a)
    for (int b = 0; b < rows; ++b) {
      const int u = a * cell + cell / 2, v = b * cell + cell / 2;
      if (u >= w || v >= h) continue;
      if (px[(static_cast<size_t>(v) * static_cast<size_t>(w) + static_cast<size_t>(u)) * 4 + 3] > kSolidAlpha)
        dots.push_back({left + u, top + v});
    }
  start_count = static_cast<int>(dots.size());
}

int DotGrid::erase_near(double px, double py, double radius) {
  const size_t before = dots.size();
  std::erase_if(dots, [&](const eng::Vec2& d) {
    // Squared distances avoid a root; a point exactly at the radius stays.
    return (d.x - px) * (d.x - px) + (d.y - py) * (d.y - py) < radius * radius;
  });
  return static_cast<int>(before - dots.size());
}

void draw_through_mask(eng::SpriteId picture, double frame, double x, double y, double alpha, eng::SurfaceId mask) {
  if (!gfx::sprite_exists(picture) || !gfx::surface_exists(mask)) return;
  gfx::DrawStateGuard keep;
  const eng::ShaderId sh = gfx::shader_get("shd_inv_alpha");
  const int sampler = gfx::shader_sampler(sh, "s_tex");
  gfx::shader_set(sh);
  gfx::shader_sampler_set(sampler, mask);
  gfx::SpriteDraw d;
  d.frame = frame;
  d.x = x;
  d.y = y;
  d.alpha = alpha;
  gfx::draw_sprite(picture, d);
  gfx::shader_reset();
}

}  // namespace game
