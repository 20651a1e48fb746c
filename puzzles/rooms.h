// The puzzle rooms' rows of the room table.
#pragma once

#include <vector>

#include "shell/rooms/room_table.h"

namespace game {
std::vector<RoomSpec> puzzle_rooms();
}
