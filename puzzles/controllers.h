// The puzzle round: one controller per puzzle room builds the puzzle (scene,
// slots, pieces), plays the intro line, runs the tutorial and the hint
// cycle, and completes the puzzle when the last piece has settled, handing
// over to the scene's ending, which leaves the room. The cycle itself (flag,
// sound session, hint alarm and request, room end) is the round base's.
#pragma once

#include <string>
#include <vector>

#include "engine/core.h"
#include "puzzles/variants.h"
#include "shell/round/round_controller.h"

namespace game {

class puzzle_scene;

class puzzle_controller : public round_controller {
 public:
  // Alarms.
  static constexpr int kHintAlarm = 1;
  static constexpr int kCompletionAlarm = 2;
  // User events.
  static constexpr int kComplete = 0;
  static constexpr int kIntroDone = 15;
  // Frames from the intro (or the start) to the first hint of a tutorial.
  static constexpr int kTutorialHintFrames = 10;
  static constexpr int kCompletionFrames = 15;
  static constexpr double kBarShrink = 10;

  explicit puzzle_controller(Variant v);

  const Variant variant;
  int active = 0;      // 1 while the tutorial's auto demo is still to come
  std::string pack;
  double bar_width = 170;
  double bar_item_height = 140;
  int bar_hide = 0;    // 1 after completion: the bar shrinks
  std::vector<int> bar_order;  // image of each bar cell at the start
  eng::Ref<puzzle_scene> scene;

  static puzzle_controller* of(Variant v);

  void on_draw() override;

 protected:
  void start_round() override;
  std::string hint_line() override;
  void show_hint() override;
  void intro_done() override;
  void round_alarm(int n) override;
  void round_user(int n) override;

 private:
  void build();
  void begin_play();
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
