// Display fitting: the view widened or heightened around the 1024 x 575
// reference area, and the creation codes of the rooms that fit it.
#pragma once

namespace game {

// The view state, owned by the display fitting (part of the shared state g()).
struct ViewState {
  double ref_width = 1024, ref_height = 575;
  double max_width = 1440, max_height = 800;
  double game_width = 1024, game_height = 575;  // visible area in room units
  double view_x = 0, view_y = 0;                // its top-left corner
  double view_x_end = 1024, view_y_end = 575;   // its bottom-right corner
  double display_w = 1024, display_h = 575;     // drawn area in window pixels
};

// Fits view 0 and the application surface to a window of w x h pixels and
// sets the view state globals. With `landscape` a portrait window is fitted
// with its sides swapped. Returns 0 (and changes nothing) when a side is
// below 1 pixel, else 1.
int fit_view(int w, int h, bool landscape);

// Fits to the current window, portrait windows as landscape. 0 when the
// window has a zero side (the previous fitting stays), else 1.
int setup_view();
// The logo room's fitting: the window as it is, portrait included.
void setup_view_start();

// Room creation codes (the room table calls them).
void rm_start_create();        // rm_start
void rm_dino_puzzle_create();  // rm_dino_puzzle
void rm_langSel_create();      // rm_langSel
void rm_menu_create();         // rm_menu
void rm_parental_create();     // rm_parental

}  // namespace game
