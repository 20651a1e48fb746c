// The dot grid and the masked drawing of the cleaning room, shared with the
// revival laboratory.
//
// Dot grid: the points of a picture that cleaning takes away. For columns
// a = 0, 1, ... while a < width / cell and rows b = 0, 1, ... while
// b < height / cell, the point (left + a·cell + cell/2, top + b·cell + cell/2)
// belongs to the grid when it lies on a solid pixel of the picture (alpha
// above 150 of 255). Cleaning deletes points; the share left is the progress.
//
// Masked drawing: a picture drawn through a mask surface with the game's
// shader "shd_inv_alpha": each pixel keeps its colour and has its alpha
// multiplied by the alpha of the mask pixel at the same picture-local place
// (counted from the picture's top-left corner).
#pragma once

#include <vector>

#include "engine/types.h"

namespace game {

struct DotGrid {
  static constexpr int kSolidAlpha = 150;

  std::vector<eng::Vec2> dots;  // room coordinates
  int dots_count = 0;           // points at the start

  // Builds the grid of frame 0 of `picture` whose top-left corner stands at
  // (left, top) in the room.
  void build(eng::SpriteId picture, double left, double top, int cell);
  // Deletes every point closer than `radius` to (x, y); the number deleted.
  int erase_near(double x, double y, double radius);
  int remaining() const { return static_cast<int>(dots.size()); }
  // Fewer than `share` of the start's points are left.
  bool below(double share) const { return remaining() < share * dots_count; }
};

// The room position of a sprite's top-left corner when drawn at (x, y).
eng::Vec2 sprite_top_left(eng::SpriteId s, double x, double y);

// A mask surface of w × h pixels, made (or made again after the graphics
// system lost it) fully transparent white; returns true when it was made now.
bool ensure_mask(eng::SurfaceId& mask, int w, int h);
// Fills the mask with fully transparent white.
void clear_mask(eng::SurfaceId mask);

// Draws frame 0 of `picture` at (x, y) through `mask` (see above).
void draw_through_mask(eng::SpriteId picture, double x, double y, eng::SurfaceId mask);

}  // namespace game
