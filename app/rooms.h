// The game's room table, composed from the rows of every folder, and the
// runner's install step.
#pragma once

#include <vector>

#include "shell/rooms/room_table.h"

namespace game {

// Every room's row: the shell's, then the puzzles', the vehicle service's
// and the paleontology rooms'.
std::vector<RoomSpec> all_rooms();

// The runner's install step: fresh shared state, every room defined, the
// logo room first.
void install();

}  // namespace game
