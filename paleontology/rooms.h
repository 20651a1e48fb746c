// The paleontology and story-scene rooms' rows of the room table.
#pragma once

#include <vector>

#include "shell/rooms/room_table.h"

namespace game {
std::vector<RoomSpec> paleontology_rooms();
}
