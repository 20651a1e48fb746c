// The puzzle scenes: the object that carries a puzzle's contour, fixes the
// contour anchor the slots are placed from, and plays the ending that
// leaves the room once the puzzle is completed.
#pragma once

#include <string>

#include "engine/core.h"
#include "puzzles/variants.h"
#include "shell/sound/sound.h"

namespace game {

class puzzle_scene : public eng::Instance {
 public:
  static constexpr int kEnding = 1;      // user event: the puzzle is completed
  static constexpr int kEndingAlarm = 0;
  static constexpr double kClampRight = 950, kClampBottom = 495;
  static constexpr double kProbedX = 630, kProbedY = 500;  // where probed scenes move to

  puzzle_scene(Variant v, std::string pack_name) : variant(v), pack(std::move(pack_name)) {}

  const Variant variant;
  const std::string pack;
  double xx = 0, yy = 0;  // contour anchor
  int draw_contour = 1;

  // Where the controller creates the scene of a variant.
  static eng::Vec2 creation_point(Variant v, const std::string& pack);

  void on_create() override;
  void on_user(int n) override;
  void on_alarm(int n) override;
  void on_draw() override;

 protected:
  // Leaves the room: removes the scene, sends the exit event, changes room.
  void leave();
  void draw_contour_at(double scale);
  void clamp();
};

class obj_puzle_ts : public puzzle_scene {
 public:
  static constexpr int kDriveOff = 2;  // user event: the lift is down
  static constexpr double kLowerStep = 2.5;
  static constexpr double kLiftStartY = 486;
  static constexpr double kLiftDrop = 63;  // lowering stops this far down
  static constexpr double kLiftClipY = 562;

  explicit obj_puzle_ts(std::string pack_name) : puzzle_scene(Variant::vehicle, std::move(pack_name)) {}

  int draw_lift = 1;
  double lift_x = 625, lift_y = kLiftStartY;
  int bol = 0;       // 1 while the lift is lowering
  int driving = 0;   // 1 once the vehicle's animation plays
  SoundRef lift_snd = 0;

  void on_create() override;
  void on_step() override;
  void on_user(int n) override;
  void on_draw() override;
  void on_animation_end(const std::string& animation) override;
};

class obj_dino_puzzle : public puzzle_scene {
 public:
  explicit obj_dino_puzzle(std::string pack_name) : puzzle_scene(Variant::skeleton, std::move(pack_name)) {}
};
class obj_egg_puzzle : public puzzle_scene {
 public:
  explicit obj_egg_puzzle(std::string pack_name) : puzzle_scene(Variant::egg, std::move(pack_name)) {}
};
class obj_map_puzzle : public puzzle_scene {
 public:
  explicit obj_map_puzzle(std::string pack_name) : puzzle_scene(Variant::map, std::move(pack_name)) {}
};

}  // namespace game
