// The shell's rooms: the logo, the menus, the parental corner, the pause and
// the developer room.
#include "shell/autoplay/shell_players.h"
#include "shell/dev/dev_tools.h"
#include "shell/display/display.h"
#include "shell/language/lang_control.h"
#include "shell/language/obj_lang_menu.h"
#include "shell/menu/obj_menu_carousel.h"
#include "shell/parental/parental_corner.h"
#include "shell/rooms.h"
#include "shell/rooms/room_table.h"
#include "shell/startup/obj_start.h"

namespace game {

// Builds the rows by value on each call; the caller joins them with the other folders' rows, where
// an id used twice would abort in set_room_table. None of these rooms is a game_room, so
// define_rooms places no pause button here.
std::vector<RoomSpec> shell_rooms() {
  const BgPicture second{"background/spr_bg_second_menu.png", "spr_bg1"};
  std::vector<RoomSpec> rows;

  RoomSpec start;
  start.id = rm_start;
  start.name = "rm_start";
  start.creation_code = rm_start_create;
  start.placed = {place<obj_start>(512, 287)};
  // Without the dispatcher, and with no background set either, the logo room holds just obj_start
  // on a white fill.
  start.touch = false;
  start.fill = eng::kWhite;
  start.music = {"dino_menu"};
  start.metric = {"logo"};
  start.player = autoplay::player<autoplay::waiting_player>();
  rows.push_back(std::move(start));

  RoomSpec menu;
  menu.id = rm_menu;
  menu.name = "rm_menu";
  menu.creation_code = rm_menu_create;
  menu.placed = {place<obj_menu_carousel>(), place<obj_lang_menu>(obj_lang_menu::kX, obj_lang_menu::kY),
                 place<obj_btnParental>(776, 64), place_dev_entry};
  menu.music = {"dino_menu"};
  menu.metric = {"main_menu"};
  menu.player = autoplay::player<autoplay::menu_player>();
  // The last argument sets `numbered`, so the path is only a prefix: menu background number 3
  // gives "background/spr_bg_na_3.png".
  menu.background = BgPicture{"background/spr_bg_na_", "spr_bg", "", "", true};
  rows.push_back(std::move(menu));

  RoomSpec lang;
  lang.id = rm_langSel;
  lang.name = "rm_langSel";
  lang.creation_code = rm_langSel_create;
  lang.placed = {place<lang_control>(), place<obj_btn_loc_back>(64, 64)};
  lang.music = {"dino_menu"};
  lang.metric = {"language_menu"};
  lang.player = autoplay::player<autoplay::lang_player>();
  lang.background = second;
  rows.push_back(std::move(lang));

  RoomSpec parental;
  parental.id = rm_parental;
  parental.name = "rm_parental";
  parental.creation_code = rm_parental_create;
  parental.placed = {place<obj_btnBackParental>(64, 64), place<obj_btnSound>(392, 230),
                     place<obj_btnMusic>(632, 230),      place<obj_rate_it>(392, 420),
                     place<obj_btnOther>(642, 418)};
  parental.music = {"dino_menu"};
  parental.metric = {"parent_corner"};
  // Same file as `second` but under its own cache name, "bg_parental" in place of "spr_bg1". The
  // row sets no player, so the playing bot stops here.
  parental.background = BgPicture{"background/spr_bg_second_menu.png", "bg_parental"};
  rows.push_back(std::move(parental));

  // Has no objects of its own: the persistent obj_pause comes along from the game room and creates
  // the locker and the three buttons at room start. `touch` keeps its default, so the dispatcher
  // is still placed.
  RoomSpec pause;
  pause.id = rm_pause;
  pause.name = "rm_pause";
  pause.pause = PauseRole::pause_room;
  rows.push_back(std::move(pause));

  // With no metric set, the screen name falls back to the running room's own name.
  RoomSpec dev;
  dev.id = rm_menu_dev;
  dev.name = "rm_menu_dev";
  dev.placed = {place<obj_dev_control>()};
  dev.music = {"dino_menu"};
  dev.background = second;
  rows.push_back(std::move(dev));

  return rows;
}

}  // namespace game
