/*
 * Builds the two room-table rows, fuel station and car wash, by filling one RoomSpec per room and
 * moving it into the vector it returns; fields not set here keep their RoomSpec defaults.
 */
#include "vehicle_service/rooms.h"

#include "shell/rooms.h"
#include "vehicle_service/autoplay.h"
#include "vehicle_service/fuel_station.h"
#include "vehicle_service/wash_autoplay.h"
#include "vehicle_service/wash_round.h"

namespace game {

std::vector<RoomSpec> vehicle_service_rooms() {
  std::vector<RoomSpec> rows;

  RoomSpec gas;
  gas.id = rm_gas;
  gas.name = "rm_gas";
  gas.placed = {place<obj_fuel_controll>()};
  gas.music = {"dino_dig"};
  gas.metric = {"fuel_station"};
  gas.background = BgPicture{"background/gaz_station.png", "spr_bg_gas", "background/bg_front_gas.png", "spr_gas2"};
  gas.banner = BannerPlace::top_left;
  gas.pause = PauseRole::game_room;
  gas.pause_picture = {"spr_pause_gas"};
  gas.player = autoplay::player<fuel_player>();
  // The move leaves gas in an unspecified state, so its fields have to be complete before this
  // line.
  rows.push_back(std::move(gas));

  RoomSpec wash;
  wash.id = rm_wash;
  wash.name = "rm_wash";
  wash.placed = {place<obj_wash_controll>()};
  wash.player = autoplay::player<wash_player>();
  wash.music = {"dino_dig"};
  wash.metric = {"car_wash"};
  // One picture pair here, where the gas row passes two.
  wash.background = BgPicture{"background/bg_wash.png", "spr_bg_wash"};
  wash.banner = BannerPlace::bottom_right;
  wash.pause = PauseRole::game_room;
  wash.pause_picture = {"spr_pause_wash"};
  rows.push_back(std::move(wash));

  return rows;
}

}  // namespace game
