/*
 * Builds the table rows of five rooms, giving each its controller object, music, metric names,
 * pause settings and bot player. A row is filled in a local RoomSpec, then moved to the end of the
 * list, so the local must not be read after its push_back. The list comes back in the order
 * stones, cleaning, revive, action, click.
 */
#include "paleontology/rooms.h"

#include "paleontology/action_click.h"
#include "paleontology/action_scenes.h"
#include "paleontology/cleaning.h"
#include "paleontology/autoplay.h"
#include "paleontology/cleaning_autoplay.h"
#include "paleontology/excavation.h"
#include "paleontology/laboratory.h"
#include "paleontology/laboratory_autoplay.h"
#include "shell/backgrounds/obj_bg.h"
#include "shell/rooms.h"

namespace game {

std::vector<RoomSpec> paleontology_rooms() {
  std::vector<RoomSpec> rows;

  RoomSpec stones;
  stones.id = rm_stones_break;
  stones.name = "rm_stones_break";
  stones.placed = {place<obj_stones_break_controll>()};
  stones.music = {"dino_dig"};
  stones.metric = {"excavation"};
  stones.background = BgPicture{"background/bg_trex_stage_1.png", "spr_bg_stones_break"};
  stones.pause = PauseRole::game_room;
  stones.pause_picture = {"spr_pause_maze"};
  stones.player = autoplay::player<excavation_player>();
  rows.push_back(std::move(stones));

  RoomSpec cleaning;
  cleaning.id = rm_cleaning_finds;
  cleaning.name = "rm_cleaning_finds";
  cleaning.placed = {place<obj_cleaning_finds_controll>()};
  cleaning.player = autoplay::player<cleaning_player>();
  cleaning.music = {"dino_dig"};
  cleaning.metric = {"bone_cleaning"};
  cleaning.background = BgPicture{"background/bg_cleaning_finds.png", "spr_bg_cleaning_finds"};
  // Only this row sets a banner place; the other four keep whatever RoomSpec starts with.
  cleaning.banner = BannerPlace::top_left;
  cleaning.pause = PauseRole::game_room;
  cleaning.pause_picture = {"spr_pause_table"};
  rows.push_back(std::move(cleaning));

  RoomSpec revive;
  revive.id = rm_dino_revive;
  revive.name = "rm_dino_revive";
  revive.placed = {place<obj_dino_revive_controll>()};
  revive.player = autoplay::player<laboratory_player>();
  revive.music = {"dino_dig"};
  revive.metric = {"reviving_dino"};
  // Picture path and sprite name are separate strings and need not resemble each other: bg_lab.png
  // goes with spr_bg_map_puzzle here.
  revive.background = BgPicture{"background/bg_lab.png", "spr_bg_map_puzzle"};
  revive.pause = PauseRole::game_room;
  revive.pause_picture = {"spr_pause_lab"};
  rows.push_back(std::move(revive));

  // The scenes' backgrounds get their picture from the scene controllers,
  // so the background object stands before them.
  RoomSpec action;
  action.id = rm_action_lvl;
  action.name = "rm_action_lvl";
  action.placed = {place<obj_bg>(), place<obj_action_controll>()};
  // These fields are lists, and their lengths are independent: this room names two tracks, while
  // the click room has one track beside two metrics and two pause pictures.
  action.music = {"dino_dig", "dino_music"};
  action.metric = {"excavation", "facts"};
  action.pause = PauseRole::game_room;
  action.pause_picture = {"spr_pause_dig", "spr_pause_lab"};
  action.player = autoplay::player<scene_player>();
  rows.push_back(std::move(action));

  RoomSpec click;
  click.id = rm_action_click_lvl;
  click.name = "rm_action_click_lvl";
  // As in the action room, obj_bg must come before the controller, and no background field is set.
  click.placed = {place<obj_bg>(), place<obj_action_click_controll>()};
  click.music = {"dino_dig"};
  click.metric = {"excavation", "facts"};
  click.pause = PauseRole::game_room;
  click.pause_picture = {"spr_pause_dig", "spr_pause_lab"};
  click.player = autoplay::player<dig_player>();
  rows.push_back(std::move(click));

  return rows;
}

}  // namespace game
