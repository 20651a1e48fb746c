// Rooms for a test: the game's own room table behind every look-up (music,
// analytics names, backgrounds, banners), and a chosen subset of its rooms
// defined in the engine, bare unless asked otherwise.
#pragma once

#include <optional>
#include <vector>

#include "app/rooms.h"

namespace test_support {

// What of each chosen row the engine gets: nothing but the room (default),
// its creation code, its objects (the shell's standard ones and its own),
// and objects placed in every chosen room after those.
struct Rooms {
  bool creation_code = false;
  bool placed = false;
  std::vector<game::Placer> extra{};
  std::optional<eng::Color> fill{};  // instead of the rows' own
};

// Defines the rooms `ids` (every room when empty) from the game's table and
// starts the run in `first`.
inline void install_rooms(const std::vector<int>& ids, int first, Rooms what = {}) {
  game::set_room_table(game::all_rooms());
  game::define_rooms(ids, first, {what.creation_code, what.placed, std::move(what.extra), what.fill});
}

}  // namespace test_support
