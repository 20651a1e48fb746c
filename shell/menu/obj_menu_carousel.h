// The main menu's stage carousel: the eleven stage tiles on an arch. The
// controller owns the fractional position of the row and moves it in its end
// step (automatic scroll, held, at rest, coasting); the tiles (obj_btn_game)
// take the touches and write the finger's movement into `d_pos`.
#pragma once

#include <vector>

#include "engine/core.h"

namespace game {

class obj_btn_game;

class obj_menu_carousel : public eng::Instance {
 public:
  static constexpr double kPerPixel = 0.008;  // stages per room unit of finger movement
  static constexpr double kCentreX = 512;     // x of the top of the arch
  static constexpr double kParkedLeftX = -50, kParkedRightX = 1074;
  static constexpr int kAlarmComingSoon = 0;

  void on_create() override;
  void on_alarm(int n) override;
  void on_end_step() override;
  void on_draw() override {}

  // The progress as the carousel uses it: the stored "na", rounded and kept
  // within the chapter's stages.
  int progress() const { return progress_; }

  int size = 0;                     // stages of the chapter
  std::vector<double> pos_x, pos_y;  // slot anchors, 2 * size - 1 of them
  double pos = 0;                   // position of the row, 0 .. size - 1
  double d_pos = 0;                 // change requested this frame by the held tile
  double pre_dpos = 0;              // change applied last frame (momentum)
  double move_to = -1;              // whole position to scroll to, -1 for none
  int md = 0;                       // 1 while a tile is held
  eng::Ref<obj_btn_game> holder;    // the tile whose finger drags the row
  std::vector<eng::Ref<obj_btn_game>> btns;  // the tiles, by stage

 private:
  void build_anchors();
  void move_row();
  void lay_out_tiles();
  double slot_of(int stage) const { return stage + (size - 1) - pos; }

  int progress_ = 0;
};

}  // namespace game
