/*
 * Works from xstart and ystart, not the current position, so repeated calls do not add up.
 */
#include "shell/ui/align_ui.h"

#include "shell/core/globals.h"

namespace game {

namespace {

double follow_side(double placed, double ref_size, double view_start, double view_end) {
  // With ref_size 1024 and a view from -100 to 1124, 100 becomes 0, 900 becomes 1000 and 512
  // stays.
  if (placed < ref_size / 3) return placed + view_start;
  if (placed > ref_size * 2 / 3) return placed + (view_end - ref_size);
  return placed;
}

}  // namespace

void align_ui(eng::Instance& self, int /*kind*/) {
  const Globals& st = g();
  self.x = follow_side(self.xstart, st.ref_width, st.view_x, st.view_x_end);
  self.y = follow_side(self.ystart, st.ref_height, st.view_y, st.view_y_end);
}

}  // namespace game
