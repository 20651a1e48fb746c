/*
 * Lets a developer drag dialog elements and store where they end up. element_press records the
 * grip, and element_step applies it on later steps; where the editor is unavailable, element_step
 * returns before changing anything.
 */
#include "shell/ui/dlg_element.h"

#include <cmath>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/platform.h"

namespace game {

bool layout_editor_available() {
#if GAME_DEVELOPER
  return eng::platform::os_type() == eng::platform::Os::windows;
#else
  return false;
#endif
}

void DlgElement::element_press(const eng::Instance& self, double fx, double fy) {
  md = 1;
  // An element at x 500 pressed at 480 keeps an offset of 20, so a finger moved to 490 puts it at
  // 510 instead of making it jump.
  md_x = self.x - fx;
  md_y = self.y - fy;
}

bool DlgElement::element_step(eng::Instance& self, DlgTable table, double fx, double fy) {
  if (!layout_editor_available()) return false;
  if (eng::input::key_pressed("Tab")) dev_mode = dev_mode ? 0 : 1;
  if (eng::input::key_pressed("Home")) layout_save(table, ind, self.x, self.y);
  if (!dev_mode || !md) return false;
  self.x = fx + md_x;
  self.y = fy + md_y;
  return true;
}

bool snap_to_middle(eng::Instance& self) {
  const double mid = eng::room_width() / 2.0;
  // In a room 1024 wide the middle is 512: x 498 snaps, x 497 does not.
  if (std::abs(self.x - mid) >= 15) return false;
  self.x = mid;
  return true;
}

void draw_middle_guide(const eng::Instance& self, const DlgElement& e) {
  const double mid = eng::room_width() / 2.0;
  if (!e.dev_mode || std::abs(self.x - mid) >= 15) return;
  // The draw colour is shared state, so it is put back after the red line.
  const eng::Color c = eng::gfx::get_color();
  eng::gfx::set_color({255, 0, 0});
  eng::gfx::draw_line(mid, 0, mid, 512);
  eng::gfx::set_color(c);
}

}  // namespace game
