// The excavation room: five stones, three of them hiding a fossil. A tapped
// stone gets the pickaxe, which hits it twice and breaks it; a fossil comes
// out and, a second later, flies on its arc to the paleontologist. The third
// arrival ends the dig: the paleontologist's end animation, then the
// cleaning room.
#pragma once

#include <string>
#include <vector>

#include "engine/core.h"
#include "paleontology/action_tap_help.h"
#include "shell/input/mtObj.h"
#include "shell/round/round_controller.h"

namespace game {

class obj_stone;

class obj_stones_break_controll : public round_controller, public TapDemoOwner {
 public:
  obj_stones_break_controll();

  // Alarms and user events.
  static constexpr int kHintAlarm = 0;
  static constexpr int kIntroDone = 0;
  static constexpr int kLeave = 15;
  static constexpr int kTutorialHintFrames = 10;
  // Where the finds are collected.
  static constexpr double kCollectX = 90, kCollectY = 454;

  int cnt = 0;                    // finds arrived
  std::vector<double> arr_stn_x = {280, 424, 850, 734, 550};
  std::vector<double> arr_stn_y = {220, 486, 270, 488, 190};
  std::vector<int> l_item_drop;   // what each stone holds (0: nothing)
  int active = 0;                 // 1 while the auto demo is still to come
  int tap_action = 0;             // accepted stone taps
  int stones_open = 0;            // 1 once the start animation has unlocked the stones
  int finished = 0;               // 1 from the third arrival

  static obj_stones_break_controll* get();

  void on_draw() override {}
  void demo_tap(eng::Instance* target) override;

  // A find reached the paleontologist.
  void find_arrived();

 protected:
  void start_round() override;
  std::string hint_line() override;
  bool hint_alarm_waits() override { return finished != 0; }
  bool hint_at_once() override;
  bool hint_blocked() override;
  void show_hint() override;
  void intro_done() override;
  void round_user(int n) override;

 private:
  bool left_ = false;
};

class obj_paleontologist : public eng::Instance {
 public:
  static constexpr int kDepth = -2;
  // Plays the animation of a role ("start", "idle", "left", "right", "end")
  // under both the girl's and the boy's name; the skeleton has one of them.
  void play(const std::string& role);
  void on_create() override;
  void on_animation_end(const std::string& animation) override;
};

class obj_stone : public mtObj {
 public:
  int drop = 0;    // fossil held, 0 for none
  int lock = 1;    // 1: taps are ignored
  int broken = 0;
  eng::SpriteId spr_end{}, spr_sh{}, spr_cont{};

  void on_touch_press(int finger) override;
  void on_draw() override;
  void break_open();
};

class obj_pickaxe : public eng::Instance {
 public:
  static constexpr int kDepth = -5;
  eng::Ref<obj_stone> tarid;
  int hit_cnt = 0;

  void on_create() override;
  void on_animation_end(const std::string& animation) override;
};

class obj_drop : public eng::Instance {
 public:
  static constexpr int kDepth = -4;
  static constexpr int kWaitAlarm = 0;
  void on_create() override;
  void on_alarm(int n) override;
  void on_path_end() override;
};

// Sound names of the room.
inline constexpr const char* kSndPaleontologist = "snd_paleontologist_in";
inline constexpr const char* kSndPickaxe = "snd_pickaxe_hit";
inline constexpr const char* kSndStoneBreak = "snd_stone_break";
inline constexpr const char* kSndFindFly = "snd_find_fly";
inline constexpr const char* kSndDigFinish = "snd_dig_finish";

}  // namespace game
