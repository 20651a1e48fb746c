// Developer tools, on Windows only (a run-time test): the developer room
// rm_menu_dev, from which every stage and every mini-game room opens; its
// way in from the main menu; the developer keys of game_control and its
// pointer-coordinate overlay. On every other system the keys do nothing and
// the developer buttons remove themselves.
#pragma once

#include <string>

#include "engine/core.h"
#include "shell/input/mtObj.h"
#include "shell/ui/obj_btn.h"

namespace game {

class game_control;

// The one test for every developer feature of the game: the game runs on
// Windows.
bool dev_tools_on();

// Whether the developer tools may open `room` at `stage`: a room that takes
// the stage's vehicle (the vehicle puzzle, the fuel station, the car wash)
// needs a stage with a vehicle, a room that takes its dinosaur a stage with a
// dinosaur.
bool dev_room_fits_stage(int room, int stage);

// A developer button: a touchable with a bounce of its own (not the button
// base's press). `mode` -1 opens the developer room, 1 selects `ind_stage`,
// 2 opens the room `rm`. Off Windows it removes itself at creation.
class obj_btn_dev : public mtObj {
 public:
  static constexpr int kClick = 15;       // user event of the click action
  static constexpr double kScale = 0.7;   // drawn scale
  static constexpr double kBounce = 8;    // room units the bounce shrinks by

  void on_create() override;
  void on_step() override;
  void on_draw() override;
  void on_user(int n) override;
  void on_touch_press(int finger) override;

  // A room button whose room does not fit the selected stage takes no press
  // and is drawn grey.
  bool enabled() const;
  bool bouncing() const { return bounce_dir_ != 0; }

  int mode = -1;
  std::string text;
  int rm = 8;  // rm_menu
  int ind_stage = 0;

 private:
  double base_scale_ = kScale;  // k: the scale the bounce returns to
  double low_scale_ = kScale;   // the bounce's smallest scale
  double step_ = 0;
  int bounce_dir_ = 0;  // -1 shrinking, 1 growing back, 0 at rest
};

// Placed in the developer room: makes its stage, back and room buttons.
class obj_dev_control : public eng::Instance {
 public:
  void on_create() override;
  void on_draw() override {}
};

// A shortcut on the button base: from the menu it selects stage 6; then the
// vehicle puzzle opens.
class obj_dev_rm_move : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
};

// The menu's way into the developer tools (Windows only): the developer room
// button and the vehicle-puzzle shortcut in its top-left corner.
void place_dev_entry();

// game_control's developer keys (each acts on its press, on Windows only, and
// not while the pause or the round-end wipe is open) and its end-of-drawing
// coordinate overlay.
void dev_keys(game_control& gc);
void dev_overlay(const game_control& gc);

}  // namespace game
