#pragma once

#include <string>

#include "engine/core.h"
#include "shell/sound/sound.h"

namespace game {

// Voice player: streams one voice line, watches the stream for stalls and
// runs the callback (user event `cb_ev` of `cb_obj`) once the line is over.
// Lives on across room changes only into the pause room, where it waits,
// paused, until play continues.
class obj_fsnd : public eng::Instance {
 public:
  obj_fsnd();
  void on_user(int n) override;  // 0: start the line
  void on_room_start() override;
  void on_step() override;
  void on_room_end() override;
  void on_destroy() override;

  std::string name;      // voice line name
  eng::Handle cb_obj{};  // callback target; none when empty
  int cb_ev = 0;         // callback user event
  std::string f_name;    // file chosen for playing
  SoundRef sound = 0;    // the playing stream
  int is_set = 0;        // 1 from the start of playback until the line is over
  int is_playing = 0;    // 1 once the position has been above 0
  double pre_pos = 0;    // position seen in the previous step
  int kill = 0;          // steps in a row without a change of position
  int z_cnt = 10;        // steps left for the position to leave 0

 private:
  void start();
  void finish();  // removes the player, then runs the callback
  void callback();
};

}  // namespace game
