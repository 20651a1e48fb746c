/*
 * Builds the four rows that describe the puzzle rooms to the room table: controller, music, metric
 * name, automatic player, pictures and banner place. The rows differ mainly in the controller
 * placed and the Variant given to the player, and that variant must be the one whose traits name
 * the same room. They are returned by value in the order vehicle, skeleton, egg, map.
 */
#include "puzzles/rooms.h"

#include "puzzles/autoplay.h"
#include "puzzles/controllers.h"
#include "shell/display/display.h"
#include "shell/rooms.h"

namespace game {

std::vector<RoomSpec> puzzle_rooms() {
  // The lab rooms reuse the map puzzle's cache name; every room change
  // empties the cache, so each room still gets its own picture.
  const BgPicture lab{"background/bg_lab.png", "spr_bg_map_puzzle"};
  std::vector<RoomSpec> rows;

  RoomSpec vehicle;
  vehicle.id = rm_puzzle;
  vehicle.name = "rm_puzzle";
  vehicle.placed = {place<obj_puzle_controll>()};
  vehicle.music = {"dino_dig"};
  vehicle.metric = {"puzzle_car"};
  vehicle.player = autoplay::player<puzzle_player>(Variant::vehicle);
  vehicle.background = BgPicture{"background/bg_garage.png", "spr_bg_puzzle"};
  // Any place other than none makes this a banner room for the advertising controller, which finds
  // its rooms by this field.
  vehicle.banner = BannerPlace::top_left;
  vehicle.pause = PauseRole::game_room;
  vehicle.pause_picture = {"spr_pause_garage"};
  rows.push_back(std::move(vehicle));

  RoomSpec skeleton;
  skeleton.id = rm_dino_puzzle;
  skeleton.name = "rm_dino_puzzle";
  // The skeleton room is the one row here with creation code of its own.
  skeleton.creation_code = rm_dino_puzzle_create;
  skeleton.placed = {place<obj_dino_puzle_controll>()};
  skeleton.music = {"dino_dig"};
  skeleton.metric = {"puzzle_dino"};
  skeleton.player = autoplay::player<puzzle_player>(Variant::skeleton);
  skeleton.background = lab;
  skeleton.banner = BannerPlace::top_left;
  skeleton.pause = PauseRole::game_room;
  skeleton.pause_picture = {"spr_pause_lab"};
  rows.push_back(std::move(skeleton));

  RoomSpec egg;
  // In play the egg room comes before the skeleton room, since the egg's traits name
  // rm_dino_puzzle as the next room; the order of the rows here does not express that.
  egg.id = rm_egg_puzzle;
  egg.name = "rm_egg_puzzle";
  egg.placed = {place<obj_egg_puzle_controll>()};
  egg.music = {"dino_dig"};
  egg.metric = {"puzzle_egg"};
  egg.player = autoplay::player<puzzle_player>(Variant::egg);
  egg.background = lab;
  egg.banner = BannerPlace::top_left;
  egg.pause = PauseRole::game_room;
  egg.pause_picture = {"spr_pause_lab"};
  rows.push_back(std::move(egg));

  RoomSpec map;
  map.id = rm_map_puzzle;
  map.name = "rm_map_puzzle";
  map.placed = {place<obj_map_puzle_controll>()};
  map.music = {"dino_dig"};
  map.metric = {"puzzle_map"};
  map.player = autoplay::player<puzzle_player>(Variant::map);
  // Shares its cache name with the lab picture but loads another file, which works because the
  // cache is emptied between rooms.
  map.background = BgPicture{"background/bg_map.png", "spr_bg_map_puzzle"};
  map.banner = BannerPlace::top_left;
  map.pause = PauseRole::game_room;
  map.pause_picture = {"spr_pause_maze"};
  rows.push_back(std::move(map));

  return rows;
}

}  // namespace game
