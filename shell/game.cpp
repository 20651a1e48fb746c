#include "shell/game.h"

#include "engine/core.h"
#include "shell/rooms.h"
#include "shell/startup/obj_start.h"

namespace game {

namespace {
struct RoomEntry {
  Room id;
  const char* name;
};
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
}  // namespace

void install() {
  for (const RoomEntry& r : kRooms) {
    eng::RoomDef def;
    def.id = r.id;
    def.name = r.name;
    if (r.id == rm_start) {
      def.background = eng::kWhite;
      def.placed.push_back([] { eng::instance_create<obj_start>(512, 287); });
    }
    eng::room_define(std::move(def));
  }
  eng::set_first_room(rm_start);
}

}  // namespace game
