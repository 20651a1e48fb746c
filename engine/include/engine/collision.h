// Collision masks, bounding boxes, point tests and overlaps of instances.
//
// Every sprite has a mask: by default a box over its whole picture. A
// precise mask is built from frame 0's alpha (a pixel is solid when its
// alpha is above the tolerance). The mask's box is either the whole picture
// or the box of its solid pixels.
//
// Boxes are in room units with exclusive right and bottom edges: a 10 × 10
// picture at (0, 0) with origin (0, 0) covers [0, 10] × [0, 10], and two
// boxes that only touch do not overlap.
//
// An instance's mask sprite is its `mask_index` when valid, else its
// `sprite_index`. Skeletal sprites use the pose of the instance (its visible
// regions) instead of a picture mask.
#pragma once

#include <cstdint>

#include "engine/core.h"
#include "engine/types.h"

namespace eng::collision {

// Sets the mask of sprite s. `tolerance` 0..255 (solid: alpha > tolerance);
// `box_full`: the box is the whole picture, else the solid pixels' box. A
// box mask (precise false) still takes its box from the solid pixels when
// box_full is false.
void sprite_collision_mask(SpriteId s, bool precise, uint8_t tolerance, bool box_full);
// Drops a sprite's mask data (back to the whole-picture box).
void sprite_mask_forget(SpriteId s);
// The mask box in the sprite's own pixels (top-left of the picture is 0,0);
// false for an unknown or skeletal sprite.
bool sprite_mask_box(SpriteId s, Rect* out);

// The instance's room box: the mask box at its scale and angle (the
// axis-aligned box of the turned box). An empty box at the instance's
// position when it has no sprite.
Rect bbox(const Instance& i);
// The same box if the instance stood at (x, y).
Rect bbox_at(const Instance& i, double x, double y);

// Whether room point (px, py) lies on the instance. precise false: inside
// its bbox. precise true: inside its mask exactly (the turned box, or the
// solid pixels of a precise mask, through the inverse of the instance's
// scale, mirror and angle).
bool point_hits(const Instance& i, double px, double py, bool precise);

// Whether two instances overlap: bboxes, or with precise true their masks
// (sampled at pixel centres inside the boxes' intersection).
bool overlap(const Instance& a, const Instance& b, bool precise);
// The same with a standing at (ax, ay).
bool overlap_at(const Instance& a, double ax, double ay, const Instance& b, bool precise);

// One instance of T other than self (the first in creation order) that
// self would overlap if it stood at (x, y); nullptr when none.
template <class T>
T* place_meeting(const Instance& self, double x, double y, bool precise = true) {
  for (T* t : instances<T>())
    if (static_cast<const Instance*>(t) != &self && overlap_at(self, x, y, *t, precise)) return t;
  return nullptr;
}

// Box of a sprite's frame-0 pixels whose alpha is above alpha_limit (0..1),
// in the picture's pixels (right and bottom exclusive). False (and an all
// zero box) when no pixel is.
bool sprite_opaque_box(SpriteId s, double alpha_limit, Rect* out);

}  // namespace eng::collision
