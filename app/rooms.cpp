#include "app/rooms.h"

#include "engine/draw.h"
#include "paleontology/rooms.h"
#include "puzzles/rooms.h"
#include "shell/autoplay/autoplay.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "vehicle_service/rooms.h"

namespace game {

std::vector<RoomSpec> all_rooms() {
  std::vector<RoomSpec> rows = shell_rooms();
  for (auto* part : {&puzzle_rooms, &vehicle_service_rooms, &paleontology_rooms})
    for (RoomSpec& r : (*part)()) rows.push_back(std::move(r));
  return rows;
}

void install() {
  // Every run starts from fresh shared state.
  reset_globals();
  eng::gfx::picture_records_keep(kPictureNotesFile);
  set_room_table(all_rooms());
  define_rooms({}, rm_start);
  // --autoplay: the bot takes the touches.
  autoplay::start_from_run_options();
}

}  // namespace game
