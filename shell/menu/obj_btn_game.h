// A stage tile of the main menu carousel. It handles its own press and
// release (no click sound, no press animation): a press holds the row, the
// finger's sideways movement drags it, and a release that stayed within
// 12 room units of the press point is a tap (start the stage, or scroll).
#pragma once

#include "engine/core.h"
#include "engine/types.h"
#include "shell/input/mtObj.h"

namespace game {

class obj_menu_carousel;

class obj_btn_game : public mtObj {
 public:
  static constexpr double kTapRadius = 12;      // room units
  static constexpr double kCreationScale = 0.5;
  static constexpr double kOpaqueAlpha = 180.0 / 255.0;

  obj_btn_game();

  void on_step() override;
  void on_draw() override;
  void on_destroy() override;
  void on_room_end() override;
  void on_touch_press(int finger) override;
  void on_touch_release(int finger) override;

  // Gives the tile its picture and moves the picture's origin half-way toward
  // the centre of its opaque part (alpha above 180), as measured at the
  // creation scale. The shift is the tile's own; the picture is not changed.
  void set_picture(eng::SpriteId picture);

  int ind = 0;      // the stage of this tile
  int lock = 0;     // 1: beyond the progress, greyed, cannot be started
  int current = 0;  // 1: the next stage to play
  int active = 0;   // 1: at the top of the arch
  int md = 0;       // 1 while held
  int click = 0;    // 1 while the touch still counts as a tap
  double mdx = 0, mdy = 0;      // where the finger went down
  double pre_x = 0, pre_y = 0;  // the finger's position last frame
  double ph = 0;                // phase of the play icon's pulse
  eng::SpriteId s_play{};       // play icon
  eng::SpriteId s_fmask{};      // locked overlay
  eng::SpriteId s_arrow{};      // arrow over the current tile

  // The picture's origin shift of this tile, in picture pixels.
  double org_dx = 0, org_dy = 0;

  eng::Ref<obj_menu_carousel> owner;

 private:
  void tap(obj_menu_carousel& c);
  void start_stage();
  void free_mask();

  eng::SpriteId own_mask_{};  // hit box that follows the shifted origin
};

// Whether a modal panel is open over the menu, so that a tile's release
// must not act.
bool menu_modal_open();

}  // namespace game
