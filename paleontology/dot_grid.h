// The dot grid that measures how much of a picture is still to be worked on
// (a find to brush, a dinosaur to scan), and drawing a picture through a
// mask surface.
#pragma once

#include <vector>

#include "engine/core.h"
#include "engine/types.h"

namespace game {

// The grid points of a picture that lie on its solid pixels (alpha above
// 150), one per cell, at the cell centres, in room coordinates for the
// picture drawn with its origin at (x, y). The picture also gets its precise
// collision shape (tolerance 150, box over the whole picture).
struct DotGrid {
  std::vector<eng::Vec2> dots;  // the points left
  int start_count = 0;          // their number when the grid was built

  void build(eng::SpriteId picture, double x, double y, int cell);
  // Deletes every point closer than `radius` to (px, py); returns how many.
  int erase_near(double px, double py, double radius);
  int left() const { return static_cast<int>(dots.size()); }
};

// Draws a frame of `picture` at (x, y) with its alpha multiplied by the
// mask's alpha at the same local pixel (counted from the picture's top-left
// corner): shd_inv_alpha with the mask as "s_tex".
void draw_through_mask(eng::SpriteId picture, double frame, double x, double y, double alpha, eng::SurfaceId mask);

}  // namespace game
