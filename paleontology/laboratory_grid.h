// The dinosaur's scan dots and the pad screen drawn through its wipe mask.
//
// Dots: for columns a = 0, 1, ... while a < width / cell and rows b = 0, 1,
// ... while b < height / cell, the point (left + a·cell + cell/2, top +
// b·cell + cell/2) belongs to the grid when it lies on a solid pixel of the
// picture (alpha above 150 of 255). Scanning deletes points; the share left
// is the progress.
#pragma once

#include <vector>

#include "engine/types.h"

namespace game {

struct LabDots {
  static constexpr int kSolidAlpha = 150;

  std::vector<eng::Vec2> dots;  // room coordinates
  int dots_count = 0;           // points at the start

  // Builds the grid of frame 0 of `picture` whose top-left corner stands at
  // (left, top) in the room.
  void build(eng::SpriteId picture, double left, double top, int cell);
  // Deletes every point closer than `radius` to (x, y); the number deleted.
  int erase_near(double x, double y, double radius);
  int remaining() const { return static_cast<int>(dots.size()); }
};

// Draws frame 0 of `picture` at (x, y) at opacity `alpha`, its alpha also
// multiplied by the mask's at the same picture-local pixel (counted from the
// picture's top-left corner): the shader "shd_inv_alpha" with the mask as
// "s_tex".
void draw_screen_through_mask(eng::SpriteId picture, double x, double y, double alpha, eng::SurfaceId mask);

}  // namespace game
