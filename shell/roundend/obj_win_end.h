// The round-end wipe between stages. While one exists no touch and no back
// key reach any object (see obj_mtPool).
#pragma once

#include "engine/core.h"

namespace game {

class obj_win_end : public eng::Instance {};

}  // namespace game
