// Puzzle pieces and slots. The pieces lie in the piece bar at the left edge
// of the view; the child drags one over the scene, and near a free slot of
// its own key it snaps in and glides into place; dropped anywhere else it
// glides back to its cell. A settled piece closes the gap in the bar, and the
// last one starts the controller's completion timer.
//
// Each variant deals only with its own pieces, slots and controller.
#pragma once

#include <vector>

#include "puzzles/variants.h"
#include "shell/drag/obj_drag.h"

namespace game {

class puzzle_controller;

class puzzle_piece : public obj_drag, public HintItem {
 public:
  static constexpr double kSnapDistance = 120;  // strictly closer snaps
  static constexpr double kSnapSpeed = 14;
  static constexpr double kBarSpeed = 10;        // up one cell
  static constexpr double kCell = 160;           // bar cell pitch
  static constexpr double kGrowth = 130;         // full size this far right of the cell
  static constexpr int kBarDepth = -10;
  static constexpr int kHeldDepth = -300;

  explicit puzzle_piece(Variant v) : variant(v) {}

  const Variant variant;
  int ind = 0;        // match key
  int pos = 0;        // bar cell, 0 = top
  double tar_depth = 0;  // depth once settled
  double bar_scale = 1;
  double spr_image_xscale = 1, spr_image_yscale = 1;  // drawn scale
  double b_width = 0, b_height = 0;                   // ad keep-out box at the top left

  // The bar cell's centre.
  static double cell_x();
  static double cell_y(int cell) { return 170 + kCell * cell; }

  // Pieces of one variant, in creation order.
  static std::vector<puzzle_piece*> of(Variant v);
  bool gliding() const { return path_running(); }

  // Its part in the drag hint hand's work: the bar grab mask at the path
  // end; while held it stops new hints; its own pick-up sound; let go, it
  // glides home.
  HintItem* hint_item() override { return this; }
  void hint_path_end() override { take_bar_mask(); }
  bool hint_blocked_while_held() const override { return true; }
  std::string hint_pickup_sound() const override;
  void hint_let_go() override;

  void on_create() override;
  void on_step() override;
  void on_end_step() override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;
  void on_path_end() override;
  void on_draw() override;

 private:
  void take_bar_mask();
  void glide(double tx, double ty, double speed);
  void glide_home();
  void snap_test();
  void close_bar();
  puzzle_controller* controller() const;
  double glide_speed_ = 0;
};

class puzzle_slot : public obj_drag {
 public:
  explicit puzzle_slot(Variant v) : variant(v) {}
  const Variant variant;
  int ind = 0;

  static std::vector<puzzle_slot*> of(Variant v);

  // A slot never moves, and holding it does nothing more.
  void on_step() override {}
  void on_touch_press(int) override { md = 1; }
  void on_touch_release(int) override { md = 0; }
};

class obj_puzle_part : public puzzle_piece {
 public:
  obj_puzle_part() : puzzle_piece(Variant::vehicle) {}
};
class obj_dino_puzle_part : public puzzle_piece {
 public:
  obj_dino_puzle_part() : puzzle_piece(Variant::skeleton) {}
};
class obj_egg_puzle_part : public puzzle_piece {
 public:
  obj_egg_puzle_part() : puzzle_piece(Variant::egg) {}
};
class obj_map_puzle_part : public puzzle_piece {
 public:
  obj_map_puzle_part() : puzzle_piece(Variant::map) {}
};

class obj_puzle_el : public puzzle_slot {
 public:
  obj_puzle_el() : puzzle_slot(Variant::vehicle) {}
};
class obj_dino_puzle_el : public puzzle_slot {
 public:
  obj_dino_puzle_el() : puzzle_slot(Variant::skeleton) {}
};
class obj_egg_puzle_el : public puzzle_slot {
 public:
  obj_egg_puzle_el() : puzzle_slot(Variant::egg) {}
};
class obj_map_puzle_el : public puzzle_slot {
 public:
  obj_map_puzle_el() : puzzle_slot(Variant::map) {}
};

// The grab mask of a piece lying in the bar.
eng::SpriteId bar_mask_sprite();

}  // namespace game
