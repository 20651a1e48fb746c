// Named bones, slots and attachments of generated skeletons, as the engine
// loads and plays them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assetgen.hpp"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/skeleton.h"
#include "engine/storage.h"
#include "game/support/temp_dir.h"

namespace {

namespace skel = eng::skel;

// A robot arm on the tool template: the tip bone "target_point" above the
// head moves 30 right and 200 down over "move_down"; a cargo box on the
// handle shows for the first half; an empty-looking "picture" slot carries a
// named attachment.
constexpr const char* kArm = R"({"skeletons": {"game_revive/arm.json": {
  "template": "tool",
  "bones": {"target_point": {"parent": "head", "x": 0, "y": -40}},
  "attachments": {"promo": {"size": [100, 50], "y": -20, "shape": "rect"}},
  "slots": {
    "cargo_1": {"bone": "handle", "size": [40, 20], "y": -60, "shape": "rect", "color": "brown"},
    "picture": {"attachment": "promo"}
  },
  "animations": {
    "move_down": {"duration": 60, "motion": "bob",
                  "bones": {"target_point": {"translate": [{"frame": 0, "x": 0, "y": 0}, {"frame": 60, "x": 30, "y": 200}]}},
                  "slots": {"cargo_1": {"attachment": [{"frame": 0, "name": "cargo_1"}, {"frame": 30, "name": null}]}}},
    "idle": 40
  }}}})";

class GeneratedRig : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool ready = eng::gfx::init({.width = 320, .height = 240, .headless = true});
    ASSERT_TRUE(ready) << "no headless GL context";
  }
  void SetUp() override {
    assetgen::Manifest m;
    assetgen::parse_manifest_text(kArm, "rig.json", m);
    ASSERT_EQ(m.jobs.size(), 1u);
    assetgen::write_skeleton(m.jobs[0].skeleton, dir_.dir());
    eng::storage::assets::clear_roots();
    eng::storage::assets::add_root(dir_.path());
    std::string err;
    arm_ = skel::load("game_revive/arm.json", &err);
    ASSERT_TRUE(arm_) << err;
  }
  void TearDown() override {
    eng::gfx::sprite_delete(arm_);
    eng::storage::assets::clear_roots();
  }
  test_support::TempDir dir_{"generated-rig"};
  eng::SpriteId arm_;
};

TEST_F(GeneratedRig, TheNamedTipFollowsItsAnimationMirroredOrNot) {
  // The tool's head sits 210 above the grip (70 % of its 300 box), the tip
  // 40 above that; at the end of "move_down" it is 30 right and 200 lower.
  struct Case {
    double xscale;
    double x0, y0, x1, y1;  // room position at frame 0 and at the end
  } cases[] = {{1, 500, 50, 530, 250}, {-1, 500, 50, 470, 250}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xscale);
    eng::Instance inst;
    inst.sprite_index = arm_;
    inst.x = 500, inst.y = 300;
    inst.image_xscale = c.xscale;
    skel::set_animation(inst, "move_down");
    skel::set_hold(inst, true);
    auto p = skel::bone_position(inst, "target_point");
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, c.x0, 1e-6);
    EXPECT_NEAR(p->y, c.y0, 1e-6);
    // Played frame by frame as the loop does: the tip is on its way down.
    std::vector<std::string> ended;
    double last_y = p->y;
    for (int f = 0; f < 60; ++f) {
      skel::advance(inst, ended);
      auto q = skel::bone_position(inst, "target_point");
      ASSERT_TRUE(q);
      if (f >= 5 && f <= 25) EXPECT_GT(q->y, last_y) << "frame " << f;
      last_y = q->y;
    }
    EXPECT_EQ(ended, std::vector<std::string>{"move_down"});
    p = skel::bone_position(inst, "target_point");
    EXPECT_NEAR(p->x, c.x1, 1e-6);
    EXPECT_NEAR(p->y, c.y1, 1e-6);
  }
}

TEST_F(GeneratedRig, NamedSlotsShowTheirPicturesAndFollowTheirTimelines) {
  eng::Instance inst;
  inst.sprite_index = arm_;
  inst.x = 160, inst.y = 200;
  skel::set_animation(inst, "move_down");
  const size_t parts = skel::visible_regions(inst).size();  // handle, head, cargo box, picture
  EXPECT_EQ(parts, 4u);
  skel::set_frame(inst, 40);  // the cargo box's attachment is gone
  EXPECT_EQ(skel::visible_regions(inst).size(), parts - 1);
  skel::set_frame(inst, 0);
  skel::slot_hide(inst, "picture");
  EXPECT_EQ(skel::visible_regions(inst).size(), parts - 1);
  skel::slot_show(inst, "picture");
  // The cargo box: 40 x 20, centred 60 above the grip.
  auto regions = skel::visible_regions(inst);
  const auto& box = regions[2];
  EXPECT_NEAR(box[0].x, 140, 1e-6);
  EXPECT_NEAR(box[0].y, 130, 1e-6);
  EXPECT_NEAR(box[2].x, 180, 1e-6);
  EXPECT_NEAR(box[2].y, 150, 1e-6);
}

}  // namespace
