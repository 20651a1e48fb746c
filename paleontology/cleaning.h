// The cleaning room: three dirty finds in a row and a brush at the right
// edge. Brushing a find takes its dirt away under the brush tip; a find is
// brushed once fewer than 30 % of its dots are left (a 30-frame flash shows
// the brushed picture whole). After the third find the brush slides out and
// comes back as a spray, whose clean disc washes each find in turn. After
// the third washed find the tool leaves, a closing line plays and the stage
// ends with the round-end wipe.
//
//   obj_cleaning_finds_controll  placed in the room: phases, hints, the end
//   obj_tool                     the brush, then the spray (a draggable)
//   obj_fossil                   one find: dot grid, reveal mask, pictures
#pragma once

#include <array>
#include <string>

#include "engine/core.h"
#include "paleontology/cleaning_mask.h"
#include "paleontology/laboratory_grid.h"
#include "shell/drag/obj_drag.h"
#include "shell/round/round_controller.h"
#include "shell/sound/sound.h"

namespace game {

class obj_tool;
class obj_fossil;

class obj_cleaning_finds_controll : public round_controller {
 public:
  obj_cleaning_finds_controll();

  static constexpr int kHintAlarm = 0;
  // User events.
  static constexpr int kNextPhase = 0;
  static constexpr int kLineDone = 1;  // a phase's intro line ended; the tool left (phase 2)
  static constexpr int kRoundEnd = 15;

  static constexpr const char* kTutorFlag = "tutor_cleaning_finds";

  int game_phase = 0;  // 0 brushing, 1 spraying, 2 finished
  int cnt = 0;         // finds finished in this phase
  std::array<double, 3> arr_x = {174, 432, 694};
  std::array<double, 3> arr_y = {286, 284, 284};
  std::array<double, 3> shd_x = {146, 402, 664};
  std::array<double, 3> shd_y = {312, 290, 310};
  int active = 0;  // 1 while the first auto demo is still to come
  int mode = 0;    // the next hint hand's mode: 1 auto demo, 0 show only
  int start_brush = 0, start_wash = 0;
  std::array<eng::SpriteId, 3> spr{};  // the finds' shadows
  int ended = 0;                       // 1 once the round has ended

  static obj_cleaning_finds_controll* get();
  obj_tool* tool() const;
  // Finds 0, 1, 2 (the scan order).
  std::array<obj_fossil*, 3> finds() const;

  // A find of this phase is finished.
  void find_done();

  void on_draw() override;

 protected:
  void start_round() override;
  std::string hint_line() override;
  bool hint_alarm_waits() override;
  bool hint_at_once() override;
  bool hint_blocked() override;
  void show_hint() override;
  void intro_done() override;
  void round_user(int n) override;

 private:
  void next_phase();
  void end_round();
  eng::Ref<obj_tool> tool_;
  std::array<eng::Ref<obj_fossil>, 3> finds_{};
};

class obj_tool : public obj_drag, public HintItem {
 public:
  static constexpr double kHomeX = 950, kHomeY = 300;
  static constexpr double kSpeed = 20;         // travel, room units a frame
  static constexpr double kChangeShift = 500;  // the turning point, right of home
  static constexpr double kSprayGrab = 180;    // the spray is held this far left of the finger
  static constexpr double kDiscShift = 50;     // the clean disc starts this far left of the finger
  static constexpr double kHangBelow = 190;    // how far the tool may hang below the room
  // The brush works while held inside this rectangle.
  static constexpr double kWorkLeft = 76, kWorkTop = 200, kWorkRight = 810, kWorkBottom = 550;
  static constexpr int kTravel = 0;  // user event

  static constexpr const char* kBrushLoop = "gc_stone_wash_brush";
  static constexpr const char* kSprayLoop = "gc_stone_wash_spray";
  static constexpr const char* kTipBone = "target_point";

  int stage = 0;        // 0 brush, 1 spray, 2 finished
  int pick = 0;         // 1 while held
  int skin_change = 0;  // 1 while travelling out to change
  eng::Ref<obj_fossil> tarid;
  eng::Vec2 bone_map{};  // the brush tip (room), read while the skeleton shows
  int has_tip = 0;       // 1 once bone_map was read
  eng::Vec2 tip_offset{};  // the tip relative to the tool's position in the rest pose
  int skeleton_on = 0;     // 1 while the skeleton shows

  eng::SpriteId spr_brush{}, spr_brush_shadow{}, spr_sprey{}, spr_sprey_shadow{}, spr_trigger{}, skel{};

  // The plain picture of the tool's kind.
  eng::SpriteId plain() const { return stage == 0 ? spr_brush : spr_sprey; }
  bool travelling() const { return path_running(); }

  // The find under the tool: of those its box overlaps, the one nearest to
  // where it works (the brush tip, the spray's disc); nullptr when none.
  obj_fossil* find_under(bool unlocked_brushed_only = false);

  void on_create() override;
  void on_step() override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_user(int n) override;
  void on_path_end() override;
  void on_draw() override;
  void on_destroy() override;
  void on_room_end() override;

  // The press and the release (the finger's, or performed by the controller
  // and the hint hand).
  void press();
  void release();

  // Draggable roles.
  bool may_hang_below() const override { return true; }
  HintItem* hint_item() override { return this; }
  bool hint_demo_presses() const override { return true; }
  std::string hint_pickup_sound() const override { return ""; }
  void hint_let_go() override { release(); }

 private:
  void show_skeleton(const char* animation);
  void show_plain();
  void stop_loop();
  void contact();
  SoundRef loop_ = 0;
};

class obj_fossil : public eng::Instance {
 public:
  static constexpr int kMaskSize = 320;
  static constexpr int kCell = 30;
  static constexpr double kBrushRadius = 60;
  static constexpr double kBrushedShare = 0.3;
  static constexpr int kFlashFrames = 30;
  static constexpr double kFlashAlpha = 0.4;
  static constexpr double kDiscMax = 220;
  static constexpr double kDiscGrowth = 4;
  static constexpr int kUnlockAlarm = 0;
  static constexpr int kClearMask = 2;  // user event

  int fossil_numb = 0;
  int stage = 0;  // 0 dirty, 1 brushed, 2 washed
  int lock = 0;
  int cleaning = 0;
  int washing = 0;
  int wash_check = 1;
  int wash_stop = 0;
  int timer = 0;  // frames of the final brushing flash
  eng::SurfaceId mask_surf{};
  double circle_size = 0;
  double mask_x = 0, mask_y = 0;  // the disc centre, picture-local
  LabDots grid;
  std::array<eng::SpriteId, 3> pics{};  // dirty, brushed, washed

  // The top-left corner in the room of picture 0 (dirty), 1 or 2 (washed):
  // the mask is aligned with it.
  eng::Vec2 top_left(int picture) const;
  // Sets the pictures and builds the collision shape and the dot grid.
  void setup(int number, eng::SpriteId dirty, eng::SpriteId brushed, eng::SpriteId washed);

  void on_step() override;
  void on_alarm(int n) override;
  void on_user(int n) override;
  void on_draw() override;
  void on_room_end() override;
  void on_destroy() override;

 private:
  void free_mask();
  void brush_step(obj_cleaning_finds_controll& c);
  void wash_step(obj_cleaning_finds_controll& c);
  void clear_reveal();
};

// The round stamp that reveals a find under the brush tip (the game's own
// picture, kept for the run and loaded again after the graphics system lost
// it).
eng::SpriteId circle_mask_sprite();

}  // namespace game
