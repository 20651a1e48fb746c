// The push button base. A press plays the click, squashes the button to 95 %
// and back over nine frames while every other button is switched off, and
// then runs the button's click action, user event 15 (whatever the finger
// does meanwhile). Never created by itself: children define user event 15.
//
// Children that add their own press reaction call obj_btn::on_touch_press
// first; it returns without effect while the button is animating.
#pragma once

#include "engine/core.h"
#include "engine/types.h"
#include "shell/input/mtObj.h"

namespace game {

class obj_btn : public mtObj {
 public:
  static constexpr int kClick = 15;  // user event of the click action
  static constexpr int kTenths = 10;  // btn_pos of a finished animation

  void on_touch_press(int finger) override;
  void on_step() override;
  void on_destroy() override;
  void on_room_start() override;
  void on_draw() override;

  eng::SpriteId spr{};                  // text a child draws on the button
  eng::Color col{120, 72, 41};          // colour of that text
  int btn_pos = 0;                      // press progress in tenths: 0 idle, 1..10
  int btn_frozen = 0;                   // 1 while the press animation runs
  double btn_start_scale = 0;           // horizontal scale when the press began
  double btn_end_scale = 0;             // 95 % of it
  int btn_delta_pos = 1;                // tenths added per frame
  int btn_auto_align = 1;               // 1: re-placed at room start
  int btn_align_type = 0;               // placement kind for align_ui

  // Switches the touch of every button (this one included) on or off.
  static void set_all_enabled(bool on);
};

}  // namespace game
