// The vehicle-service rooms' rows of the room table.
#pragma once

#include <vector>

#include "shell/rooms/room_table.h"

namespace game {
std::vector<RoomSpec> vehicle_service_rooms();
}
