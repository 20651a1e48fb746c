// Collision masks: boxes, precise point tests on turned and mirrored
// instances, skeletal poses as masks, overlaps and place_meeting.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/collision.h"
#include "engine/core.h"
#include "engine/skeleton.h"
#include "skel_fixture.h"
#include "engine/frame_loop.h"

namespace {

namespace gfx = eng::gfx;
namespace col = eng::collision;

// 20 × 20 ring (radius 6..9 around the centre) open on its right-hand side
// (no pixels where x > centre and |y - centre| < 3), origin at the centre.
std::vector<uint8_t> open_ring() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      double dx = x + 0.5 - 10, dy = y + 0.5 - 10, r = std::hypot(dx, dy);
      bool on = r >= 6 && r <= 9 && !(dx > 0 && std::abs(dy) < 3);
      px.insert(px.end(), {255, 255, 255, uint8_t(on ? 255 : 0)});
    }
  return px;
}

void expect_rect(const eng::Rect& r, const eng::Rect& want, const std::string& what) {
  EXPECT_NEAR(r.left, want.left, 1e-6) << what;
  EXPECT_NEAR(r.top, want.top, 1e-6) << what;
  EXPECT_NEAR(r.right, want.right, 1e-6) << what;
  EXPECT_NEAR(r.bottom, want.bottom, 1e-6) << what;
}

class Collision : public skeltest::GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    ring_ = gfx::sprite_from_pixels(open_ring(), 20, 20, 10, 10);
    ASSERT_TRUE(ring_);
    col::sprite_collision_mask(ring_, true, 0, true);
  }
  void TearDown() override {
    eng::world_reset();
    gfx::sprite_delete(ring_);
    GfxTest::TearDown();
  }
  eng::SpriteId ring_{};
};

TEST_F(Collision, BoxFollowsScaleAndAngle) {
  struct Case {
    double xs, ys, angle;
    eng::Rect box;
  } cases[] = {
      {1, 1, 0, {90, 90, 110, 110}},
      {-2, 1, 0, {80, 90, 120, 110}},
      {2, 1, 90, {90, 80, 110, 120}},
      {1, 1, 45, {100 - 10 * std::sqrt(2.0), 100 - 10 * std::sqrt(2.0), 100 + 10 * std::sqrt(2.0),
                  100 + 10 * std::sqrt(2.0)}},
  };
  for (const auto& c : cases) {
    eng::Instance i;
    i.sprite_index = ring_;
    i.x = i.y = 100;
    i.image_xscale = c.xs, i.image_yscale = c.ys, i.image_angle = c.angle;
    expect_rect(col::bbox(i), c.box, "angle " + std::to_string(c.angle));
  }
}

TEST_F(Collision, PrecisePointTestSeesTheHoleOnTurnedAndMirroredInstances) {
  // At angle 90 and scale 2 a local point (lx, ly) lands at
  // (100 + 2·ly, 100 ∓ 2·lx) (the sign follows the mirror).
  struct Case {
    double xs, px, py;
    bool precise_hit, box_hit;
  } cases[] = {
      {-2, 100, 100, false, true},  // the hole in the middle
      {-2, 100, 85, true, true},    // ring, left of the centre (local -7.5, 0)
      {-2, 100, 115, false, true},  // the opening (local 7.5, 0)
      {-2, 115, 100, true, true},   // ring, below the centre
      {2, 100, 115, true, true},    // unmirrored: the ring's left side is below
      {2, 100, 85, false, true},    // and the opening above
      {-2, 125, 100, false, false}, // outside everything
  };
  for (const auto& c : cases) {
    eng::Instance i;
    i.sprite_index = ring_;
    i.x = i.y = 100;
    i.image_xscale = c.xs, i.image_yscale = 2, i.image_angle = 90;
    EXPECT_EQ(col::point_hits(i, c.px, c.py, true), c.precise_hit) << c.xs << " " << c.px << "," << c.py;
    EXPECT_EQ(col::point_hits(i, c.px, c.py, false), c.box_hit) << c.xs << " " << c.px << "," << c.py;
  }
}

TEST_F(Collision, MaskIndexReplacesTheDrawnSprite) {
  eng::SpriteId square = gfx::sprite_from_pixels(skeltest::solid_rgba(4, 4), 4, 4, 2, 2);
  eng::Instance i;
  i.sprite_index = square;
  i.mask_index = ring_;
  i.x = i.y = 50;
  expect_rect(col::bbox(i), {40, 40, 60, 60}, "mask box");
  EXPECT_FALSE(col::point_hits(i, 50, 50, true));
  gfx::sprite_delete(square);
}

TEST_F(Collision, OpaqueBoxAndSolidPixelMaskBox) {
  // 10 × 8: alpha 200 on x 3..6, y 2..4; one pixel of alpha 100 at (0, 7).
  std::vector<uint8_t> px = skeltest::solid_rgba(10, 8, 255, 255, 255, 0);
  for (int y = 2; y <= 4; ++y)
    for (int x = 3; x <= 6; ++x) px[(y * 10 + x) * 4 + 3] = 200;
  px[(7 * 10 + 0) * 4 + 3] = 100;
  eng::SpriteId s = gfx::sprite_from_pixels(px, 10, 8, 0, 0);

  struct Case {
    double limit;
    bool found;
    eng::Rect box;
  } cases[] = {{180 / 255.0, true, {3, 2, 7, 5}},
               {0.2, true, {0, 2, 7, 8}},
               {200 / 255.0, false, {0, 0, 0, 0}}};  // "above": 200 is not above 200
  for (const auto& c : cases) {
    eng::Rect r;
    EXPECT_EQ(col::sprite_opaque_box(s, c.limit, &r), c.found) << c.limit;
    expect_rect(r, c.box, "limit " + std::to_string(c.limit));
  }

  col::sprite_collision_mask(s, false, 150, false);
  eng::Instance i;
  i.sprite_index = s;
  i.x = 100, i.y = 0;
  expect_rect(col::bbox(i), {103, 2, 107, 5}, "solid pixels' box");
  EXPECT_TRUE(col::point_hits(i, 103.5, 2.5, true));
  EXPECT_FALSE(col::point_hits(i, 100.5, 7.5, true));
  gfx::sprite_delete(s);
}

TEST_F(Collision, SkeletalSpriteUsesItsPose) {
  write_rig("rig.json");
  eng::SpriteId rig = eng::skel::load("rig.json");
  ASSERT_TRUE(rig);
  eng::Instance i;
  i.sprite_index = rig;
  i.x = i.y = 100;
  i.image_angle = 90;
  eng::skel::set_animation(i, "__setup");
  eng::skel::slot_hide(i, "tip");
  // body 20 × 10 turned upright: x 95..105, y 90..110
  expect_rect(col::bbox(i), {95, 90, 105, 110}, "pose box");
  EXPECT_TRUE(col::point_hits(i, 100, 108, true));
  EXPECT_FALSE(col::point_hits(i, 108, 100, true));

  // Turned 45°, the box's corner lies off the body: a box test meets a
  // small square there, the exact test does not.
  i.image_angle = 45;
  eng::SpriteId dot = gfx::sprite_from_pixels(skeltest::solid_rgba(1, 1), 1, 1, 0.5, 0.5);
  eng::Instance probe;
  probe.sprite_index = dot;
  probe.x = probe.y = 109.5;
  EXPECT_TRUE(col::overlap(probe, i, false));
  EXPECT_FALSE(col::overlap(probe, i, true));
  probe.x = probe.y = 103;
  EXPECT_TRUE(col::overlap(probe, i, true));
  gfx::sprite_delete(dot);

  i.image_angle = 90;
  eng::skel::slot_set_color(i, "body", eng::kWhite, 0);  // invisible slots do not count
  EXPECT_FALSE(col::point_hits(i, 100, 108, true));
  i.sprite_index = {};
  gfx::sprite_delete(rig);
}

struct Wall : eng::Instance {};
struct Crate : eng::Instance {};

TEST_F(Collision, PlaceMeetingFindsOthersWhereSelfWouldStand) {
  eng::SpriteId square = gfx::sprite_from_pixels(skeltest::solid_rgba(10, 10), 10, 10, 0, 0);
  Crate* self = eng::instance_create<Crate>(0, 0);
  self->sprite_index = square;
  Wall* wall = eng::instance_create<Wall>(30, 0);
  wall->sprite_index = square;
  Wall* ring = eng::instance_create<Wall>(200, 200);
  ring->sprite_index = ring_;  // covers 190..210, hole around the centre

  EXPECT_EQ(col::place_meeting<Wall>(*self, 25, 0), wall);
  EXPECT_EQ(col::place_meeting<Wall>(*self, 20, 0), nullptr);  // edges only touch
  EXPECT_EQ(col::place_meeting<Crate>(*self, 0, 0), nullptr);  // never itself
  EXPECT_EQ(col::place_meeting<eng::Instance>(*self, 25, 0), wall);

  // A 2 × 2 crate in the ring's hole: inside its box, off its pixels.
  eng::SpriteId small = gfx::sprite_from_pixels(skeltest::solid_rgba(2, 2), 2, 2, 1, 1);
  self->sprite_index = small;
  EXPECT_EQ(col::place_meeting<Wall>(*self, 200, 200), nullptr);
  EXPECT_EQ(col::place_meeting<Wall>(*self, 200, 200, false), ring);
  EXPECT_EQ(col::place_meeting<Wall>(*self, 192.5, 200), ring);  // on the ring's left side
  gfx::sprite_delete(square);
  gfx::sprite_delete(small);
}

}  // namespace
