// The room background: the picture of its room behind everything else
// (depth 2, the deepest the game uses). In the main menu the picture follows
// the chapter's progress, and the back key offers the "exit" dialog there.
// Place one in every room that has a background.
#pragma once

#include <optional>
#include <string>

#include "engine/core.h"
#include "engine/types.h"
#include "shell/input/mtObj.h"
#include "shell/rooms/room_table.h"

namespace game {

// The background of `room` at its start, from the room table; nothing for
// rooms whose background comes from elsewhere (the pause, the action scenes)
// or that have none. `progress` only matters for the menu.
std::optional<BgPicture> bg_picture(int room, int progress);

// The menu background number for the chapter's progress: 0 below 4, 1 from
// 4 to 9, 2 from 10 on.
int menu_bg_number(int progress);

class obj_bg : public eng::Instance, public BackKeyTracker {
 public:
  static constexpr int kDepth = 2;

  void on_create() override;
  void on_room_start() override;
  void on_draw() override;
  void on_back_key() override;

  eng::SpriteId spr{};  // the fuel station's front layer; none until loaded
};

}  // namespace game
