// The puzzle round: one controller per puzzle room builds the puzzle (scene,
// slots, pieces), plays the intro line, runs the tutorial and the hint
// cycle, and completes the puzzle when the last piece has settled, handing
// over to the scene's ending, which leaves the room.
#pragma once

#include <string>
#include <vector>

#include "engine/core.h"
#include "puzzles/variants.h"
#include "shell/drag/obj_help_drag.h"

namespace game {

class puzzle_scene;

class puzzle_controller : public eng::Instance, public HintAlarmOwner {
 public:
  // Alarms.
  static constexpr int kHintAlarm = 1;
  static constexpr int kCompletionAlarm = 2;
  // User events.
  static constexpr int kComplete = 0;
  static constexpr int kHintRequest = 14;
  static constexpr int kIntroDone = 15;
  // Frames from the intro (or the start) to the first hint of a tutorial.
  static constexpr int kTutorialHintFrames = 10;
  static constexpr int kCompletionFrames = 15;
  static constexpr double kBarShrink = 10;

  explicit puzzle_controller(Variant v) : variant(v) {}

  const Variant variant;
  int active = 0;      // 1 while the tutorial's auto demo is still to come
  int tutor = 0;       // the tutorial flag as read at the start
  std::string pack;
  double bar_width = 170;
  double bar_item_height = 140;
  int bar_hide = 0;    // 1 after completion: the bar shrinks
  int helper_off = 0;  // 1 from a grab to the next hint alarm
  std::vector<int> bar_order;  // image of each bar cell at the start
  eng::Ref<puzzle_scene> scene;

  static puzzle_controller* of(Variant v);

  void arm_hint_alarm() { alarm[kHintAlarm] = hint_frames(); }
  void cancel_hint_alarm() override { alarm[kHintAlarm] = -1; }
  static int hint_frames();

  void on_create() override;
  void on_alarm(int n) override;
  void on_user(int n) override;
  void on_room_end() override;
  void on_draw() override;

 private:
  void build();
  void start_round();
  void hint_request();
  void complete();
  void lock_pieces(bool locked);
  void play_intro(bool with_callback);
};

class obj_puzle_controll : public puzzle_controller {
 public:
  obj_puzle_controll() : puzzle_controller(Variant::vehicle) {}
};
class obj_dino_puzle_controll : public puzzle_controller {
 public:
  obj_dino_puzle_controll() : puzzle_controller(Variant::skeleton) {}
};
class obj_egg_puzle_controll : public puzzle_controller {
 public:
  obj_egg_puzle_controll() : puzzle_controller(Variant::egg) {}
};
class obj_map_puzle_controll : public puzzle_controller {
 public:
  obj_map_puzle_controll() : puzzle_controller(Variant::map) {}
};

}  // namespace game
