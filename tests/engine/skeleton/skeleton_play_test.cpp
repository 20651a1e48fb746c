// Loading skeleton files into sprites, playing animations on instances, bone
// positions and drawing.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core.h"
#include "engine/skeleton.h"
#include "skel_fixture.h"

namespace {

namespace gfx = eng::gfx;
namespace skel = eng::skel;

// Gives each test its own copy of the rig on disk and a sprite loaded from it, on top of the GL
// context that the whole program shares.
class Skeleton : public skeltest::GfxTest {
 protected:
  void SetUp() override {
    // Must come first: it creates the temporary folder and registers it as the asset root, and
    // both the writing and the loading below depend on that.
    GfxTest::SetUp();
    write_rig("rigs/rig.json");
    std::string err;
    rig_ = skel::load("rigs/rig.json", &err);
    ASSERT_TRUE(rig_) << err;
  }
  void TearDown() override {
    // Goes before the base class removes the folder. It also runs after a test that has already
    // deleted rig_ itself, so the call can meet an id that is no longer alive.
    gfx::sprite_delete(rig_);
    GfxTest::TearDown();
  }
  eng::SpriteId rig_{};
};

// Deleting the sprite does not have to free its pictures at once; the next load does that. This is
// why the old picture is checked after the second load. That load creates pictures of its own, so
// the check also needs the old id not to be handed out again for one of them.
TEST_F(Skeleton, LoadsPicturesBesideTheFileAndFreesThemWithTheSprite) {
  EXPECT_TRUE(gfx::sprite_is_skeletal(rig_));
  EXPECT_EQ(gfx::sprite_width(rig_), 40);
  EXPECT_EQ(gfx::sprite_xorigin(rig_), 20);
  EXPECT_EQ(skel::animation_names(rig_), (std::vector<std::string>{"wave", "blink"}));
  EXPECT_EQ(skel::animation_count(rig_), 2);

  // Taken before the delete, while the skeleton can still be reached through rig_.
  eng::SpriteId picture = gfx::sprite_skeleton(rig_)->attachments[0].picture;
  EXPECT_TRUE(gfx::sprite_exists(picture));
  gfx::sprite_delete(rig_);
  eng::SpriteId again = skel::load("rigs/rig.json");  // frees what deleted skeletons left
  EXPECT_FALSE(gfx::sprite_exists(picture));
  EXPECT_TRUE(gfx::sprite_exists(gfx::sprite_skeleton(again)->attachments[0].picture));
  gfx::sprite_delete(again);
}

TEST_F(Skeleton, ShutdownWithSkeletonsLoadedIsSafe) {
  // The sprite table is emptied at shutdown while skeletons still hold
  // their pictures.
  gfx::shutdown();
  // The fixture calls init once per program, through a static, so without this the tests that
  // follow would run with no context.
  ASSERT_TRUE(gfx::init({.width = 320, .height = 240, .headless = true}));
  // The shutdown took the old sprite with it; a new one gives TearDown something live to delete.
  rig_ = skel::load("rigs/rig.json");
  EXPECT_TRUE(rig_);
}

// write_rig still puts white.png beside the file, so "box" can be read and "dot" alone is at
// fault. The string err is used twice: after the first load it names bad.json, so finding
// none.json in it shows that the second load wrote its own message.
TEST_F(Skeleton, RefusedFileGivesNoSpriteAndSaysWhy) {
  nlohmann::ordered_json j = skeltest::rig_json();
  j["attachments"]["dot"]["image"] = "missing.png";
  write_rig("rigs/bad.json", j);
  std::string err;
  EXPECT_FALSE(skel::load("rigs/bad.json", &err));
  EXPECT_NE(err.find("rigs/bad.json"), std::string::npos) << err;
  EXPECT_NE(err.find("missing.png"), std::string::npos) << err;
  EXPECT_FALSE(skel::load("rigs/none.json", &err));
  EXPECT_NE(err.find("rigs/none.json"), std::string::npos) << err;
}

// Frame-loop playback: which advances report an end, and where the time is.
struct Playback {
  const char* what;
  const char* anim;
  // True stops at the end and reports it once; false wraps round and reports each pass.
  bool hold;
  double speed;
  int frames;
  // A number appears once for each end passed, so it repeats when a single advance runs through
  // several.
  std::vector<int> ends_at;  // 1-based advance numbers that reported an end
  double final_frame;
};

void PrintTo(const Playback& p, std::ostream* os) { *os << p.what; }

class Plays : public Skeleton, public ::testing::WithParamInterface<Playback> {};

TEST_P(Plays, ReportsEndsByName) {
  const Playback& c = GetParam();
  eng::Instance inst;
  // Set before the animation, because names are looked up in the sprite's skeleton and a new
  // sprite starts from a fresh state.
  inst.sprite_index = rig_;
  inst.image_speed = c.speed;
  skel::set_animation(inst, c.anim);
  skel::set_hold(inst, c.hold);
  std::vector<int> ends_at;
  for (int k = 1; k <= c.frames; ++k) {
    // A new list for each advance, so that every name is counted against the step that reported
    // it.
    std::vector<std::string> ended;
    skel::advance(inst, ended);
    for (const auto& name : ended) {
      EXPECT_EQ(name, c.anim);
      ends_at.push_back(k);
    }
  }
  EXPECT_EQ(ends_at, c.ends_at);
  EXPECT_NEAR(skel::frame(inst), c.final_frame, 1e-6);
  EXPECT_EQ(skel::animation(inst), c.anim);
}

// "fast" moves 10 frames per advance through a 4-frame animation: the first advance passes 4 and 8
// and stops at 2, the second goes on to 12, passes three ends and stops at 0. "fractional_speed"
// needs 25 steps of 0.4 to reach 10, and must report the end on that very step although 0.4 has no
// exact binary form. "backwards_hold" starts at the end it is moving towards, so the first advance
// reports it. "setup_pose" behaves like an animation one frame long.
INSTANTIATE_TEST_SUITE_P(
    Skeleton, Plays,
    ::testing::Values(Playback{"loop", "wave", false, 1, 25, {10, 20}, 5},
                      Playback{"hold", "wave", true, 1, 25, {10}, 10},
                      Playback{"fractional_speed", "wave", false, 0.4, 50, {25, 50}, 0},
                      Playback{"fast", "blink", false, 10, 2, {1, 1, 2, 2, 2}, 0},
                      Playback{"frozen", "wave", false, 0, 30, {}, 0},
                      Playback{"backwards_hold", "wave", true, -1, 3, {1}, 0},
                      Playback{"setup_pose", "__setup", true, 1, 5, {1}, 1}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Skeleton, DefaultAnimationUnknownNamesAndFrameControl) {
  eng::Instance inst;
  inst.sprite_index = rig_;
  EXPECT_EQ(skel::animation(inst), "wave");  // first in the file
  skel::set_animation(inst, "blink");
  skel::set_frame(inst, 3);
  // An unknown name changes nothing: neither the animation nor the frame reached so far.
  skel::set_animation(inst, "no_such_animation");
  EXPECT_EQ(skel::animation(inst), "blink");
  EXPECT_EQ(skel::frame(inst), 3);
  skel::set_animation(inst, "blink");  // setting it again starts it over
  EXPECT_EQ(skel::frame(inst), 0);
  // Past the end, the frame is limited to the duration of "blink", which is 4.
  skel::set_frame(inst, 99);
  EXPECT_EQ(skel::frame(inst), 4);

  // A new sprite gets a fresh state.
  eng::SpriteId other = skel::load("rigs/rig.json");
  inst.sprite_index = other;
  EXPECT_EQ(skel::animation(inst), "wave");
  EXPECT_EQ(skel::frame(inst), 0);
  // Cleared before the delete, so the instance is not left holding the id of a deleted sprite.
  inst.sprite_index = {};
  gfx::sprite_delete(other);
}

TEST_F(Skeleton, BonePositionIncludesInstanceTransform) {
  // The instance stands at (100, 100) and the hand at (10, -5) in the setup pose. Scale applies
  // first, then the angle, counter-clockwise on screen: doubled, the hand is at (20, -10), a
  // quarter turn takes that to (-10, -20), and the result is (90, 80). In the last case the hand
  // is at (5, 0); mirroring gives (-5, 0) and the half turn brings it back to (5, 0).
  struct Case {
    const char* anim;
    double frame, xscale, yscale, angle, x, y;
  } cases[] = {
      {"__setup", 0, 1, 1, 0, 110, 95},
      {"__setup", 0, -1, 1, 0, 90, 95},  // mirrored
      {"__setup", 0, 2, 2, 90, 90, 80},  // hand (20, -10) turned a quarter left
      {"__setup", 0, 1, -1, 0, 110, 105},
      {"wave", 5, 1, 1, 0, 110 - 5 * std::sqrt(0.5), 100 - 5 * std::sqrt(0.5)},
      {"wave", 10, -1, 1, 180, 105, 100},
  };
  for (const auto& c : cases) {
    eng::Instance inst;
    inst.sprite_index = rig_;
    inst.x = 100, inst.y = 100;
    inst.image_xscale = c.xscale, inst.image_yscale = c.yscale, inst.image_angle = c.angle;
    skel::set_animation(inst, c.anim);
    skel::set_frame(inst, c.frame);
    auto p = skel::bone_position(inst, "hand");
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, c.x, 1e-9) << c.anim << " " << c.xscale << " " << c.angle;
    EXPECT_NEAR(p->y, c.y, 1e-9) << c.anim << " " << c.xscale << " " << c.angle;
  }
  eng::Instance inst;
  inst.sprite_index = rig_;
  // An unknown bone gives an empty result, not the instance's own position.
  EXPECT_FALSE(skel::bone_position(inst, "tail"));
}

TEST_F(Skeleton, DrawPoseIntoSurfaceGivesExpectedOpaqueBox) {
  // Right and bottom are exclusive. Unscaled, the body covers x 22 to 42 and y 27 to 37, the tip x
  // 41 to 43 and y 26 to 28, and the box is their union. Doubled, the body covers 12 to 52 by 22
  // to 42, and the tip, now 4 × 4 around (52, 22), pushes the right edge to 54 and the top to 20.
  struct Case {
    const char* anim;
    double frame, xscale, yscale;
    eng::Rect box;
  } cases[] = {
      // body 20 × 10 around (32, 32), the tip's 2 × 2 at (42, 27)
      {"__setup", 0, 1, 1, {22, 26, 43, 37}},
      {"__setup", 0, -1, 1, {21, 26, 42, 37}},
      {"__setup", 0, 2, 2, {12, 20, 54, 42}},
      {"wave", 10, 1, 1, {22, 27, 42, 37}},  // tip swung inside the body
      {"blink", 2, 1, 1, {41, 26, 43, 28}},  // body has no attachment any more
  };
  eng::SurfaceId surf = gfx::surface_create(64, 64);
  for (const auto& c : cases) {
    gfx::surface_set_target(surf);
    // Cleared to alpha 0, since the box is found by alpha; on an opaque background it would be the
    // whole surface.
    gfx::clear(eng::kBlack, 0);
    skel::draw_pose(rig_, c.anim, c.frame, 32, 32, c.xscale, c.yscale);
    gfx::surface_reset_target();
    eng::Rect r;
    ASSERT_TRUE(gfx::surface_opaque_box(surf, 0.5, &r)) << c.anim;
    EXPECT_EQ(r.left, c.box.left) << c.anim << " " << c.xscale;
    EXPECT_EQ(r.top, c.box.top) << c.anim << " " << c.xscale;
    EXPECT_EQ(r.right, c.box.right) << c.anim << " " << c.xscale;
    EXPECT_EQ(r.bottom, c.box.bottom) << c.anim << " " << c.xscale;
  }
  gfx::surface_free(surf);
}

// Makes a new sprite on every call, so "picture_deleted" can delete its own without touching
// another case.
eng::SpriteId red_picture() { return gfx::sprite_from_pixels(skeltest::solid_rgba(4, 4, 255, 0, 0), 4, 4); }

TEST_F(Skeleton, SlotColourAlphaAndHidingChangeDrawnPixels) {
  // Slot colour and alpha are multiplied with the instance's. Yellow times magenta leaves red, and
  // 0.5 × 0.5 is a quarter of 255, about 0x40. After "picture_deleted" the slot draws nothing; it
  // does not fall back to the white box from the file.
  struct Case {
    const char* what;
    std::function<void(eng::Instance&)> change;
    uint32_t rgb;  // body centre on opaque black, 0xRRGGBB
  } cases[] = {
      {"plain", [](eng::Instance&) {}, 0xffffff},
      {"slot_colour", [](eng::Instance& i) { skel::slot_set_color(i, "body", {0, 255, 0}, 1); }, 0x00ff00},
      {"slot_alpha", [](eng::Instance& i) { skel::slot_set_color(i, "body", {0, 255, 0}, 0.5); }, 0x008000},
      {"times_blend",
       [](eng::Instance& i) {
         skel::slot_set_color(i, "body", {255, 255, 0}, 1);
         i.image_blend = {255, 0, 255};
       },
       0xff0000},
      {"times_alpha",
       [](eng::Instance& i) {
         skel::slot_set_color(i, "body", {255, 255, 255}, 0.5);
         i.image_alpha = 0.5;
       },
       0x404040},
      {"hidden", [](eng::Instance& i) { skel::slot_hide(i, "body"); }, 0x000000},
      {"shown_again",
       [](eng::Instance& i) {
         skel::slot_hide(i, "body");
         skel::slot_show(i, "body");
       },
       0xffffff},
      {"colour_cleared",
       [](eng::Instance& i) {
         skel::slot_set_color(i, "body", {0, 0, 255}, 1);
         skel::slot_clear_color(i, "body");
       },
       0xffffff},
      // A picture of another size, stretched over the region's box.
      {"picture", [](eng::Instance& i) { skel::slot_set_picture(i, "body", red_picture()); }, 0xff0000},
      {"picture_at_slot_alpha",
       [](eng::Instance& i) {
         skel::slot_set_picture(i, "body", red_picture());
         skel::slot_set_color(i, "body", {255, 255, 255}, 0.5);
       },
       0x800000},
      {"picture_cleared",
       [](eng::Instance& i) {
         skel::slot_set_picture(i, "body", red_picture());
         skel::slot_clear_picture(i, "body");
       },
       0xffffff},
      {"picture_deleted",
       [](eng::Instance& i) {
         eng::SpriteId p = red_picture();
         skel::slot_set_picture(i, "body", p);
         gfx::sprite_delete(p);
       },
       0x000000},
  };
  eng::SurfaceId surf = gfx::surface_create(64, 64);
  for (const auto& c : cases) {
    // A fresh instance for each case, so slot changes do not carry over.
    eng::Instance inst;
    inst.sprite_index = rig_;
    inst.x = inst.y = 32;
    skel::set_animation(inst, "__setup");
    c.change(inst);
    gfx::surface_set_target(surf);
    gfx::clear(eng::kBlack, 1);
    skel::draw_instance(inst);
    gfx::surface_reset_target();
    // This point lies inside the body, which covers x 22 to 42, and clear of the tip, which stays
    // white in every case. The mask drops the byte above the three colour channels.
    uint32_t px = gfx::surface_pixel(surf, 30, 33) & 0xffffff;
    // Channels are compared one by one with a tolerance of 2, because half of 255 is not a whole
    // number.
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(double((px >> shift) & 0xff), double((c.rgb >> shift) & 0xff), 2) << c.what << " shift " << shift;
  }
  gfx::surface_free(surf);
}

}  // namespace
