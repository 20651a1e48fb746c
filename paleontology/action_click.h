// The tap-to-dig level (rm_action_click_lvl, stages 2 and 7): six blocks over
// a digging character; a tapped block crumbles away while the character
// digs. At stage 2 the four finds under the blocks fly into a row of slots;
// at stage 7 two blocks hide the finds, which stay where they are.
#pragma once

#include <string>
#include <vector>

#include "engine/core.h"
#include "paleontology/action_scenes.h"
#include "paleontology/action_tap_help.h"
#include "shell/input/mtObj.h"
#include "shell/round/round_controller.h"

namespace game {

class obj_action_click;

class obj_action_click_controll : public round_controller, public TapDemoOwner {
 public:
  static constexpr int kHintAlarm = 0;
  static constexpr int kStageEndAlarm = 1;
  static constexpr int kExit = 1;
  static constexpr int kIntroDone = 15;

  obj_action_click_controll();

  std::vector<std::string> anim_arr;
  int active = 0;
  int click_cnt = 0;   // find blocks crumbled away
  int click_obj = 6;   // blocks
  int col_cnt = 0;     // finds
  int metric_click_cnt = 0;
  int hint_shown = 0;
  int ended = 0;       // 1 once the dig ending has run

  static obj_action_click_controll* get();

  void on_draw() override {}
  void demo_tap(eng::Instance* target) override;

  // Every block crumbles, the character plays its ending; once per visit.
  void dig_ending(const std::string& sound);

 protected:
  void start_round() override;
  std::string hint_line() override;
  bool hint_at_once() override { return tutor_flag_now() == 0 && active == 1; }
  bool hint_blocked() override { return ended != 0; }
  void show_hint() override;
  void intro_done() override;
  void round_alarm(int n) override;
  void round_user(int n) override;

 private:
  void exit();
  bool exited_ = false;
};

class obj_action_clic_anim : public scene_layer {
 public:
  void on_animation_end(const std::string& animation) override;
  // Back to "idle_1"; the first time, the sound layer starts the idle sound.
  void to_idle();

 private:
  bool idle_sound_started_ = false;
};

class obj_action_click : public mtObj {
 public:
  static constexpr int kDepth = -5;
  static constexpr double kCrumbleSpeed = 0.4;
  int numb = 0;

  void on_create() override;
  void on_touch_press(int finger) override;
  void on_animation_end(const std::string& animation) override;
  void on_destroy() override;
  // Accepts a tap; a performed one (the hint hand's) skips the pause test.
  void tap(bool performed);
  void crumble();
  // Centre of the box of its current pose.
  eng::Vec2 box_centre() const;
};

class obj_action_click_collectable : public eng::Instance {
 public:
  static constexpr int kDepth = -5;
  static constexpr int kFly = 0;  // user event
  int numb = 0;
  eng::SpriteId spr_contour{};

  void on_user(int n) override;
  void on_path_end() override;
  void on_draw() override;
};

inline constexpr const char* kSndDig = "snd_dig_click";
inline constexpr const char* kSndDigEnd2 = "snd_dig_end_2";
inline constexpr const char* kSndDigEnd7 = "snd_dig_end_7";

}  // namespace game
