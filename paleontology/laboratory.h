// The revival laboratory. The assembled skeleton stands where the puzzle left
// it; a glass capsule comes down over it, a robot arm (drawn mirrored)
// lowers a scan pad in front of it and a stylus slides out of its box. The
// child rubs the pad with the stylus, or presses the pad and the stylus
// follows the finger: the pad's screen is wiped away under the stylus tip
// and the dinosaur's dots under it are counted off. With no dot left the pad
// fades, the stylus goes home and the arm lifts pad and stylus away; then a
// folding screen comes in from the left. Dragged across the capsule it wakes
// the dinosaur, which plays its living animation once before the room slides
// on to the facts scene.
#pragma once

#include <string>

#include "engine/core.h"
#include "paleontology/laboratory_grid.h"
#include "shell/drag/obj_drag.h"
#include "shell/round/round_controller.h"
#include "shell/sound/sound.h"

namespace game {

class obj_revive_pad;
class obj_revive_pen;
class obj_dino_revive;
class obj_robo_hand;
class obj_revive_cover;

// A sound started again whenever it is not playing while a rule wants it on.
struct KeptSound {
  const char* name;
  SoundRef handle = 0;
  void keep();
  void play();  // once more, from the start
  void stop();
};

// Sound names of the room.
inline constexpr const char* kSndLabFlask = "gc_lab_flask";
inline constexpr const char* kSndLabUp = "gc_lab_up";
inline constexpr const char* kSndLabStilus = "gc_lab_stilus";
inline constexpr const char* kSndLabShirma = "gc_lab_shirma";
inline constexpr const char* kSndLabDinoIdle = "snd_lab_dino_idle";  // when the stage has no idle sound of its own

class obj_dino_revive_controll : public round_controller {
 public:
  obj_dino_revive_controll();

  static constexpr int kHintAlarm = 0;
  static constexpr int kArmHints = 15;  // user event: arm the hint alarm
  static constexpr int kTutorialHintFrames = 10;
  static constexpr double kPadX = 480, kPadStartY = -500;

  int lvl_start = 1;    // 1 while the glass comes down
  int glass_on = 1;     // the glass and the props are drawn
  double glass_y = 0, glass_end_point = 0;
  int stage = 0;        // 0 stylus phase, 1 folding-screen phase
  int active = 0;       // tutorial visit
  int mode = 0;         // 1: the next hint comes at once and a stylus hint is an auto demo
  int stilus_taken = 0;
  double dino_x = 400, dino_y = 300;

  static obj_dino_revive_controll* get();

  // "3_stilus_taken", once a visit.
  void stylus_taken();
  // The hint alarm in help_timer seconds / in `frames`.
  void rearm() { arm_hint_alarm(); }

  void on_step() override;
  void on_draw() override;

 protected:
  void start_round() override;
  std::string hint_line() override;
  bool hint_at_once() override { return active == 1 && mode == 1; }
  bool hint_blocked() override;
  void show_hint() override;
  void intro_done() override;  // user event 15: arm the hint alarm

 private:
  double glass_draw_y_ = 0;
  KeptSound flask_{kSndLabFlask};
  eng::SpriteId spr_glass_{}, spr_roof_{}, spr_monitor_{}, spr_keyboard_{}, spr_egg_{}, spr_stand_{};
};

// The robot arm: a skeleton drawn mirrored, "move_down", "idle", "move_up".
class obj_robo_hand : public eng::Instance {
 public:
  static constexpr const char* kBone = "target_point";
  eng::Vec2 bone_map{};  // room position of the bone, read every step
  KeptSound up{kSndLabUp};

  void on_create() override;
  void on_end_step() override;
  void on_animation_end(const std::string& animation) override;
  // The pad is clean and the stylus home: lift them away.
  void lift();

 private:
  void read_bone();
};

class obj_revive_pad : public obj_drag, public HintItem {
 public:
  static constexpr double kDepth = -3;
  static constexpr int kMaskW = 619, kMaskH = 512;
  static constexpr double kEraseRadius = 70;
  static constexpr int kResetMask = 0;  // user event

  int lvl_start = 0;   // the arm lowers the pad
  int lvl_end = 0;     // the arm lifts it away
  int lock = 1;        // presses ignored, the stylus does not follow
  int pre_lock = 0;    // from a press until the stylus is home again
  int touched = 0;
  double mask_x = 0, mask_y = 0;  // the erase point, room coordinates
  int clean_stop = 0;   // 0 while the stylus is in use
  int clean_check = 1;  // 0 once clean: the screen fades
  double alpha = 1;
  eng::SurfaceId mask_surf{};
  eng::SpriteId spr_pad{};

  static obj_revive_pad* get();

  // Where a room point falls on the wipe mask: relative to the top-left
  // corner the screen picture has at the pad's position.
  eng::Vec2 mask_point(double rx, double ry) const;

  HintItem* hint_item() override { return this; }
  void hint_let_go() override {}

  void on_create() override;
  void on_destroy() override;
  void on_room_end() override;
  void on_user(int n) override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_step() override;
  void on_draw() override;

 private:
  void make_mask();
  void complete();
};

class obj_revive_pen : public obj_drag, public HintItem {
 public:
  static constexpr int kTravelHome = 0;  // user event
  static constexpr double kTipDx = -40, kTipDy = -110;
  static constexpr double kSlideStep = 6, kSlideDone = 134;
  static constexpr double kHomeSpeed = 20;

  int lvl_start = 1;  // sliding out of its box
  double base_x = 0, base_y = 0;
  double pen_stx = 0, pen_sty = 0;
  int pick = 0;
  int end_phase = 0;
  eng::SpriteId spr_idle{}, spr_held{}, spr_box{};
  KeptSound scratch{kSndLabStilus};

  static obj_revive_pen* get();
  eng::Vec2 tip() const { return {x + kTipDx, y + kTipDy}; }
  void show_held(bool held);

  bool may_hang_below() const override { return true; }
  HintItem* hint_item() override { return this; }
  bool hint_demo_presses() const override { return true; }
  void hint_let_go() override { on_touch_release(0); }

  void on_create() override;
  void on_user(int n) override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_step() override;
  void on_path_end() override;
  void on_draw() override;

 private:
  void slide_done();
};

class obj_dino_revive : public eng::Instance {
 public:
  static constexpr int kCell = 20;

  eng::SpriteId spr_anim{}, spr_contour{};
  int contour_on = 0;
  int end_round = 0;
  LabDots grid;                    // list_dot and dino_dots_count
  int slitus_released_count = 0;
  int metric_lock = 0;             // area events sent

  static obj_dino_revive* get();
  void wake();

  void on_create() override;
  void on_end_step() override;
  void on_draw() override;
  void on_alarm(int /*n*/) override { on_animation_end(""); }
  void on_animation_end(const std::string& animation) override;

 private:
  bool left_ = false;
};

// The folding screen of the second phase.
class obj_revive_cover : public obj_drag, public HintItem {
 public:
  static constexpr double kDepth = -3;
  static constexpr int kWiggleAlarm = 0;
  static constexpr double kSlideIn = 12, kSlideBack = 10, kWiggleStep = 6;
  static constexpr double kUnsuccessfulX = 295;

  int start = 1;
  double fin_pos = -200;
  int tick = 0;
  int move_right = 1, move_left = 0;
  int tick_count = 0;
  int move_back = 0;
  int lock = 0;
  KeptSound shirma{kSndLabShirma};

  static obj_revive_cover* get();
  static double success_x();  // room width / 2 - 130

  HintItem* hint_item() override { return this; }
  void hint_let_go() override {}

  void on_create() override;
  void on_alarm(int n) override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_step() override;

 private:
  void wiggle();
  void drag_horizontally();
};

}  // namespace game
