/*
 * Holds the program's one room table and turns its rows into engine room definitions.
 * set_room_table has to run before define_rooms, which only walks the rows present: with an empty
 * table it defines no room but still sets the first one. Look-ups return pointers and references
 * into the same table.
 */
#include "shell/rooms/room_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "shell/backgrounds/obj_bg.h"
#include "shell/input/obj_mtPool.h"
#include "shell/pause/obj_pause.h"

namespace game {

namespace {
std::vector<RoomSpec>& table() {
  static std::vector<RoomSpec> rows;
  return rows;
}
}  // namespace

void set_room_table(std::vector<RoomSpec> rows) {
  std::set<int> seen;
  for (const RoomSpec& r : rows)
    if (!seen.insert(r.id).second) {
      std::fprintf(stderr, "room table: two rows for room %d\n", r.id);
      std::abort();
    }
  table() = std::move(rows);
}

void define_rooms(const std::vector<int>& ids, int first, const RoomParts& parts) {
  for (const RoomSpec& r : table()) {
    // An id in `ids` without a row is passed over silently.
    if (!ids.empty() && std::find(ids.begin(), ids.end(), r.id) == ids.end()) continue;
    eng::RoomDef def;
    def.id = r.id;
    def.name = r.name;
    def.background = parts.fill.value_or(r.fill);
    if (parts.creation_code) def.creation_code = r.creation_code;
    if (parts.placed) {
      // The order of these pushes is the order of placing, which RoomSpec::touch relies on for the
      // dispatcher to come first.
      if (r.touch) def.placed.push_back(place<obj_mtPool>());
      if (r.background) def.placed.push_back(place<obj_bg>());
      if (r.pause == PauseRole::game_room) def.placed.push_back(place<obj_PauseBtn>(obj_PauseBtn::kX, obj_PauseBtn::kY));
      def.placed.insert(def.placed.end(), r.placed.begin(), r.placed.end());
    }
    def.placed.insert(def.placed.end(), parts.extra.begin(), parts.extra.end());
    eng::room_define(std::move(def));
  }
  eng::set_first_room(first);
}

const RoomSpec* room_spec(int id) {
  // The pointer stays valid only until set_room_table replaces the rows.
  for (const RoomSpec& r : table())
    if (r.id == id) return &r;
  return nullptr;
}

const std::vector<RoomSpec>& room_table() { return table(); }

}  // namespace game
