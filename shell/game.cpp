/*
 * Builds the room definitions and hands them to the engine. install resets the shared globals,
 * turns each row of the room table into one definition with its creation code and a list of
 * functions that create the room's instances, and names rm_start as the first room. Those
 * functions are only stored here, so install itself creates none of the placed instances.
 */
#include "shell/game.h"

#include <functional>

#include "engine/core.h"
#include "puzzles/controllers.h"
#include "shell/backgrounds/obj_bg.h"
#include "shell/core/globals.h"
#include "shell/display/display.h"
#include "shell/input/obj_mtPool.h"
#include "shell/menu/obj_menu_carousel.h"
#include "shell/rooms.h"
#include "shell/startup/obj_start.h"

namespace game {

namespace {
struct RoomEntry {
  Room id;
  const char* name;
};
// Rooms are defined in this order; creation_code and the tests in install pick out single rooms by
// id.
constexpr RoomEntry kRooms[] = {
    {rm_dino_puzzle, "rm_dino_puzzle"},     {rm_egg_puzzle, "rm_egg_puzzle"},
    {rm_map_puzzle, "rm_map_puzzle"},       {rm_langSel, "rm_langSel"},
    {rm_cleaning_finds, "rm_cleaning_finds"}, {rm_action_click_lvl, "rm_action_click_lvl"},
    {rm_stones_break, "rm_stones_break"},   {rm_start, "rm_start"},
    {rm_menu, "rm_menu"},                   {rm_pause, "rm_pause"},
    {rm_parental, "rm_parental"},           {rm_puzzle, "rm_puzzle"},
    {rm_wash, "rm_wash"},                   {rm_action_lvl, "rm_action_lvl"},
    {rm_gas, "rm_gas"},                     {rm_menu_dev, "rm_menu_dev"},
    {rm_dino_revive, "rm_dino_revive"},
};

// Room creation codes: the display fitting and the rooms' first-time flags.
std::function<void()> creation_code(Room id) {
  // A room without a case gets an empty std::function. It has to be tested before a call, since
  // calling an empty one throws std::bad_function_call.
  switch (id) {
    case rm_start: return rm_start_create;
    case rm_dino_puzzle: return rm_dino_puzzle_create;
    case rm_langSel: return rm_langSel_create;
    case rm_menu: return rm_menu_create;
    case rm_parental: return rm_parental_create;
    default: return {};
  }
}
}  // namespace

void install() {
  // Every run starts from fresh shared state.
  reset_globals();
  for (const RoomEntry& r : kRooms) {
    eng::RoomDef def;
    def.id = r.id;
    def.name = r.name;
    def.creation_code = creation_code(r.id);
    if (r.id == rm_start) {
      def.background = eng::kWhite;
      def.placed.push_back([] { eng::instance_create<obj_start>(512, 287); });
    } else {
      // Every room that takes input holds the touch dispatcher.
      def.placed.push_back([] { eng::instance_create<obj_mtPool>(0, 0); });
      // bg_picture is asked once, while the rooms are being defined, not on each entry. The list
      // order is dispatcher, background, controller: rm_puzzle with a picture gets obj_mtPool,
      // obj_bg, then obj_puzle_controll.
      if (bg_picture(r.id, 0)) def.placed.push_back([] { eng::instance_create<obj_bg>(0, 0); });
      if (r.id == rm_menu) def.placed.push_back([] { eng::instance_create<obj_menu_carousel>(0, 0); });
      if (r.id == rm_puzzle) def.placed.push_back([] { eng::instance_create<obj_puzle_controll>(0, 0); });
      if (r.id == rm_dino_puzzle) def.placed.push_back([] { eng::instance_create<obj_dino_puzle_controll>(0, 0); });
      if (r.id == rm_egg_puzzle) def.placed.push_back([] { eng::instance_create<obj_egg_puzle_controll>(0, 0); });
      if (r.id == rm_map_puzzle) def.placed.push_back([] { eng::instance_create<obj_map_puzle_controll>(0, 0); });
    }
    eng::room_define(std::move(def));
  }
  eng::set_first_room(rm_start);
}

}  // namespace game
