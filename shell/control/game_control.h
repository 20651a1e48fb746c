#pragma once

#include <string>
#include <vector>

#include "engine/core.h"

namespace game {

// The one persistent controller of the game, made by the logo room once the
// logo has played. It lives until the game ends.
//
// It makes the room timer at once and the advertising controller one second
// later (taking the banner's size then), renders the text sprites, picks the
// music of every room, offers the rate dialog and greets the child on
// entering the main menu, and renders the texts again after the language
// menu. On Windows it also carries the developer keys and the coordinate
// overlay (shell/dev/dev_tools.h).
class game_control : public eng::Instance {
 public:
  static constexpr int kGreetChapter = 2;  // user event: the chapter's greeting line

  game_control();

  void on_create() override;
  void on_alarm(int n) override;
  void on_room_start() override;
  void on_user(int n) override;
  void on_step() override;
  void on_draw() override {}
  void on_draw_end() override;

  int first_start = 1;  // until the first main-menu entry has been handled
  int showCoords = 0;   // developer coordinate overlay
  int width = 180, height = 100, brd = 4;  // box of that overlay
  std::vector<std::string> loc_key, loc_val;  // text table of the current language

 private:
  void play_room_music(int room);
  void offer_rate();
  void greet();
  void rebuild_texts();
};

// The looping track of a room at a stage: "dino_dig", "dino_music" or
// "dino_menu"; "" for the pause room, which keeps whatever was playing.
std::string room_music(int room, int stage);

// Opens the "rate us" dialog over the menu (in the pause frame).
void open_rate_dialog();

}  // namespace game
