// Keep-out rules for items moved by a finger: off the buttons and below the
// ad banner. The draggable base runs them in its step; the vehicle-service
// tools, which drag themselves, run the same rules.
#pragma once

#include "engine/core.h"
#include "engine/types.h"

namespace game {

// Off the first button (obj_btn or a child, enabled or not) whose box
// overlaps the item's collision box: with dx = |item's right - button's
// left| and dy = |item's top - button's bottom|, left by dx when dx < dy,
// else down by dy. Only one button per call. True when the item moved.
bool push_off_buttons(eng::Instance& item);

// While the ad extension reports a banner on display and the item's box
// reaches into the banner keep-out box (left of banner_x_end, above
// banner_y_end): down until its top meets the box's bottom. True when moved.
bool push_below_banner(eng::Instance& item);

// A box of w_dp x h_dp density-independent pixels (160 a inch) in room
// units, by the display's density across and down.
eng::Vec2 dp_box(double w_dp, double h_dp);

}  // namespace game
