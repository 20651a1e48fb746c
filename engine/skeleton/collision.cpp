// Collision masks and the box, point and overlap tests built on them.
#include "engine/collision.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/draw.h"
#include "engine/skeleton.h"

namespace eng::collision {

namespace {

struct Mask {
  int w = 0, h = 0;
  bool precise = false;
  std::vector<uint8_t> solid;  // w*h, 1 = solid (precise masks only)
  Rect box;                    // in the picture's pixels, right/bottom exclusive
};

std::unordered_map<SpriteId, Mask>& masks() {
  static std::unordered_map<SpriteId, Mask> m;
  return m;
}

// Null means no mask was set for the sprite; callers then treat its whole picture as the box. The
// pointer refers into the map, so it dies when that entry is erased.
const Mask* mask_of(SpriteId s) {
  auto it = masks().find(s);
  return it == masks().end() ? nullptr : &it->second;
}

// Falls back to the drawn sprite when the mask index is zero or its sprite is gone. The fallback
// itself is not checked, so callers test that it exists.
SpriteId mask_sprite(const Instance& i) {
  return i.mask_index && gfx::sprite_exists(i.mask_index) ? i.mask_index : i.sprite_index;
}

Rect whole_box(SpriteId s) { return {0, 0, double(gfx::sprite_width(s)), double(gfx::sprite_height(s))}; }

Rect picture_box(SpriteId s) {
  if (const Mask* m = mask_of(s)) return m->box;
  return whole_box(s);
}

Affine transform_at(const Instance& i, double x, double y) {
  return Affine::trs(x, y, i.image_angle, i.image_xscale, i.image_yscale);
}

// Transforms all four corners because rotation or a negative scale can make any of them the
// extreme one. The result is the upright box around the turned shape, which may be larger than the
// shape.
Rect aabb(const Affine& t, const Rect& local) {
  Vec2 c[4] = {t.apply(local.left, local.top), t.apply(local.right, local.top), t.apply(local.right, local.bottom),
               t.apply(local.left, local.bottom)};
  Rect r{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Vec2& p : c) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

Rect shifted(Rect r, double dx, double dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Half-open on purpose: a point on the right or bottom edge is outside, so two boxes sharing an
// edge never both claim it.
bool inside(const Rect& r, double x, double y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A skeletal sprite as a mask: the instance's own pose when it is the drawn
// sprite, else the skeleton's setup box.
bool skeletal_box(const Instance& i, SpriteId m, double x, double y, Rect* out) {
  // Returning false for a sprite without skeleton data is what lets `bbox_at` try this first and
  // then go on to the picture box.
  auto data = gfx::sprite_skeleton(m);
  if (!data) return false;
  if (m == i.sprite_index) {
    *out = shifted(skel::pose_box(i), x - i.x, y - i.y);
  } else {
    // Puts the origin at (0, 0) before the transform: a 40 by 60 skeleton with origin (20, 50)
    // spans -20 to 20 across and -50 to 10 down.
    Rect local{-data->origin_x, -data->origin_y, data->width - data->origin_x, data->height - data->origin_y};
    *out = aabb(transform_at(i, x, y), local);
  }
  return true;
}

// An instance's exact shape standing at (x, y), prepared once for many
// point tests.
struct Shape {
  enum Kind { none, box, picture, regions } kind = none;
  Rect room_box;                              // box: the room box itself
  Affine inv;                                 // picture: room -> picture pixels
  Rect pic_box;                               // picture: mask box in pixels
  const Mask* mask = nullptr;                 // picture: precise mask or null
  std::vector<std::array<Vec2, 4>> quads;     // regions: room corners

  bool hits(double px, double py) const {
    switch (kind) {
      case none: return false;
      case box: return inside(room_box, px, py);
      case picture: {
        // Moves the point into picture pixels rather than transforming the mask, so one inverse
        // serves every test whatever the angle or scale.
        Vec2 p = inv.apply(px, py);
        if (!inside(pic_box, p.x, p.y)) return false;
        if (!mask || !mask->precise) return true;
        int cx = static_cast<int>(std::floor(p.x)), cy = static_cast<int>(std::floor(p.y));
        // Guards the array read below, since the box and the mask size are separate values.
        if (cx < 0 || cy < 0 || cx >= mask->w || cy >= mask->h) return false;
        return mask->solid[static_cast<size_t>(cy) * mask->w + cx] != 0;
      }
      case regions:
        for (const auto& q : quads)
          if (skel::quad_contains(q, px, py)) return true;
        return false;
    }
    return false;
  }
};

// Leaves the kind at `none`, which hits nothing, when there is no usable sprite or shape.
Shape exact_shape(const Instance& i, double x, double y) {
  Shape sh;
  SpriteId m = mask_sprite(i);
  if (!m || !gfx::sprite_exists(m)) return sh;
  if (gfx::sprite_is_skeletal(m)) {
    if (m == i.sprite_index) {
      sh.kind = Shape::regions;
      sh.quads = skel::visible_regions(i);
      // The regions come back posed at the instance's own position, so they are moved by the
      // offset to the position asked about.
      for (auto& q : sh.quads)
        for (Vec2& p : q) p.x += x - i.x, p.y += y - i.y;
    } else if (skeletal_box(i, m, x, y, &sh.room_box)) {
      sh.kind = Shape::box;
    }
    return sh;
  }
  Affine to_local;
  // A transform that can't be inverted, such as one with a zero scale, covers no area and leaves a
  // shape without hits.
  if (!transform_at(i, x, y).inverse(&to_local)) return sh;
  sh.kind = Shape::picture;
  // The inverse gives coordinates relative to the origin; adding the origin makes them picture
  // pixels. Unrotated at (100, 50), scale 2, origin (8, 8), room point (104, 50) becomes (2, 0),
  // then (10, 8).
  sh.inv = Affine::translate(gfx::sprite_xorigin(m), gfx::sprite_yorigin(m)) * to_local;
  sh.mask = mask_of(m);
  sh.pic_box = sh.mask ? sh.mask->box : whole_box(m);
  return sh;
}

bool hits_at(const Instance& i, double x, double y, double px, double py, bool precise) {
  if (!precise) {
    SpriteId m = mask_sprite(i);
    return m && gfx::sprite_exists(m) && inside(bbox_at(i, x, y), px, py);
  }
  return exact_shape(i, x, y).hits(px, py);
}

// True when the instance's precise test is the same as its box test.
bool plain_box(const Instance& i) {
  SpriteId m = mask_sprite(i);
  if (!m || gfx::sprite_is_skeletal(m)) return false;
  const Mask* mk = mask_of(m);
  // Angles of 0, 360 and -720 pass, as their remainder is 0. Other angles fail because the upright
  // box may then cover more than the turned picture.
  return (!mk || !mk->precise) && std::fmod(i.image_angle, 360.0) == 0;
}

}  // namespace

// Builds the mask from frame 0 and replaces any earlier one. Pixels are read only when needed: for
// a precise mask or for a box fitted to the solid pixels.
void sprite_collision_mask(SpriteId s, bool precise, uint8_t tolerance, bool box_full) {
  // Ids are never reused; drop the masks of sprites that are gone.
  for (auto it = masks().begin(); it != masks().end();)
    it = gfx::sprite_exists(it->first) ? std::next(it) : masks().erase(it);
  if (!gfx::sprite_exists(s) || gfx::sprite_is_skeletal(s)) return;
  Mask m;
  m.w = gfx::sprite_width(s);
  m.h = gfx::sprite_height(s);
  m.precise = precise;
  m.box = {0, 0, double(m.w), double(m.h)};
  if (precise || !box_full) {
    std::vector<uint8_t> px = gfx::sprite_pixels(s, 0);
    // Padding with zeros makes missing pixels transparent and keeps the reads below in range.
    if (px.size() < static_cast<size_t>(m.w) * m.h * 4) px.resize(static_cast<size_t>(m.w) * m.h * 4, 0);
    std::vector<uint8_t> solid(static_cast<size_t>(m.w) * m.h);
    // Starts inverted so the first solid pixel sets all four edges; `r` still at -1 afterwards
    // means none was found.
    int l = m.w, t = m.h, r = -1, b = -1;
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) {
        size_t k = static_cast<size_t>(y) * m.w + x;
        if (px[k * 4 + 3] > tolerance) {
          solid[k] = 1;
          l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        }
      }
    // The +1 makes the far edges exclusive: solid columns 1 to 2 give left 1, right 3.
    if (!box_full) m.box = r < 0 ? Rect{} : Rect{double(l), double(t), double(r + 1), double(b + 1)};
    if (precise) m.solid = std::move(solid);
  }
  masks()[s] = std::move(m);
}

void sprite_mask_forget(SpriteId s) { masks().erase(s); }

bool sprite_mask_box(SpriteId s, Rect* out) {
  if (!gfx::sprite_exists(s) || gfx::sprite_is_skeletal(s)) return false;
  *out = picture_box(s);
  return true;
}

Rect bbox_at(const Instance& i, double x, double y) {
  // This zero-area box at the position makes `overlap_at` report no overlap for an instance
  // without a usable sprite.
  Rect none{x, y, x, y};
  SpriteId m = mask_sprite(i);
  if (!m || !gfx::sprite_exists(m)) return none;
  Rect r;
  if (skeletal_box(i, m, x, y, &r)) return r;
  Rect box = picture_box(m);
  double xo = gfx::sprite_xorigin(m), yo = gfx::sprite_yorigin(m);
  Rect local{box.left - xo, box.top - yo, box.right - xo, box.bottom - yo};
  return aabb(transform_at(i, x, y), local);
}

Rect bbox(const Instance& i) { return bbox_at(i, i.x, i.y); }

bool point_hits(const Instance& i, double px, double py, bool precise) { return hits_at(i, i.x, i.y, px, py, precise); }

// Tests `a` as if it stood at (ax, ay) while `b` stays where it is, so a move can be tried without
// changing the instance. Boxes are compared first because that is cheap and bounds the area to
// sample.
bool overlap_at(const Instance& a, double ax, double ay, const Instance& b, bool precise) {
  Rect ra = bbox_at(a, ax, ay), rb = bbox(b);
  Rect in{std::max(ra.left, rb.left), std::max(ra.top, rb.top), std::min(ra.right, rb.right),
          std::min(ra.bottom, rb.bottom)};
  // Boxes that only touch, one ending at 10 and the other starting there, do not overlap.
  if (in.left >= in.right || in.top >= in.bottom) return false;
  if (!precise || (plain_box(a) && plain_box(b))) return true;
  // Sample the pixel centres inside the intersection.
  Shape sa = exact_shape(a, ax, ay), sb = exact_shape(b, b.x, b.y);
  bool sampled = false;
  for (double cy = std::floor(in.top) + 0.5; cy < in.bottom; cy += 1) {
    // Rounding down can start before the intersection: from top 2.7 the first centre is 2.5, which
    // is skipped in favour of 3.5.
    if (cy < in.top) continue;
    for (double cx = std::floor(in.left) + 0.5; cx < in.right; cx += 1) {
      if (cx < in.left) continue;
      sampled = true;
      if (sa.hits(cx, cy) && sb.hits(cx, cy)) return true;
    }
  }
  // A span from 2.6 to 3.4 holds no pixel centre, so its middle, 3.0, is tested. Once any centre
  // was sampled, this fallback is not used.
  if (!sampled) {  // thinner than a pixel: try its middle
    double cx = (in.left + in.right) / 2, cy = (in.top + in.bottom) / 2;
    return sa.hits(cx, cy) && sb.hits(cx, cy);
  }
  return false;
}

bool overlap(const Instance& a, const Instance& b, bool precise) { return overlap_at(a, a.x, a.y, b, precise); }

// Fits a box to the frame 0 pixels above the alpha limit, independently of any stored mask. `out`
// is reset first, so it holds a default rectangle whenever this returns false.
bool sprite_opaque_box(SpriteId s, double alpha_limit, Rect* out) {
  *out = {};
  if (!gfx::sprite_exists(s) || gfx::sprite_is_skeletal(s)) return false;
  int w = gfx::sprite_width(s), h = gfx::sprite_height(s);
  std::vector<uint8_t> px = gfx::sprite_pixels(s, 0);
  if (px.size() < static_cast<size_t>(w) * h * 4) return false;
  // The small addition keeps an alpha equal to the limit from passing through rounding: 0.2 gives
  // about 51.000001, so 51 fails and 52 passes.
  double limit = alpha_limit * 255 + 1e-6;
  int l = w, t = h, r = -1, b = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (px[(static_cast<size_t>(y) * w + x) * 4 + 3] > limit)
        l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  if (r < 0) return false;
  *out = {double(l), double(t), double(r + 1), double(b + 1)};
  return true;
}

}  // namespace eng::collision
