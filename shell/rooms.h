// Room numbers. They are stored and compared throughout, so they never change.
#pragma once

namespace game {

enum Room : int {
  rm_dino_puzzle = 0,
  rm_egg_puzzle = 1,
  rm_map_puzzle = 2,
  rm_langSel = 3,
  rm_cleaning_finds = 4,
  rm_action_click_lvl = 5,
  rm_stones_break = 6,
  rm_start = 7,
  rm_menu = 8,
  rm_pause = 9,
  rm_parental = 10,
  rm_puzzle = 11,
  rm_wash = 12,
  rm_action_lvl = 13,
  rm_gas = 14,
  rm_menu_dev = 15,
  rm_dino_revive = 16,
};
inline constexpr int kRoomCount = 17;

}  // namespace game
