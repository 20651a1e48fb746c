/*
 * Learns which scene follows which and uses that to have pictures ready early. A room change
 * records a link from the old scene to the new one, points the recording at the new scene and
 * prefetches what earlier links lead to; a stage start repeats the lookup for its own stage. The
 * current scene's name and the last stage request live in the globals.
 */
#include <algorithm>

#include "engine/draw.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/rooms/room_table.h"

namespace game {

namespace {

std::string link(const std::string& scene, int stage) { return "after " + scene + ">" + std::to_string(stage); }

// Every picture the scenes after `scene` (changes at stage `stage`) loaded.
std::vector<std::string> pictures_after(const std::string& scene, int stage) {
  std::vector<std::string> out;
  for (const std::string& next : eng::gfx::recorded_pictures(link(scene, stage)))
    for (std::string& p : eng::gfx::recorded_pictures(next))
      if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
  return out;
}

}  // namespace

// A game room gets its stage in the name, so room 12 at stage 3 is "12@3" and each stage keeps its
// own record; other rooms, and those without a spec, are plain "12".
std::string picture_scene_name(int room, int stage) {
  const RoomSpec* r = room_spec(room);
  std::string name = std::to_string(room);
  if (r && r->pause == PauseRole::game_room) name += "@" + std::to_string(stage);
  return name;
}

void picture_scene_change(int room) {
  Globals& s = g();
  const std::string next = picture_scene_name(room, s.cur_stage);
  if (!s.picture_scene.empty()) eng::gfx::picture_record_add(link(s.picture_scene, s.cur_stage), next);
  s.picture_scene = next;
  eng::gfx::picture_record_to(next);
  // The key holds scene and stage, so without this reset a return to a scene of the same name
  // would match the old key and skip its request.
  s.picture_asked.clear();
  // The room after this one: within the stage, or the next stage's first.
  std::vector<std::string> ahead = pictures_after(next, s.cur_stage);
  for (std::string& p : pictures_after(next, s.cur_stage + 1)) ahead.push_back(std::move(p));
  if (!ahead.empty()) eng::gfx::prefetch_pictures(std::move(ahead));
}

void prefetch_stage_start(int stage) {
  const std::string asked = link(g().picture_scene, stage);
  if (g().picture_asked == asked) return;
  g().picture_asked = asked;
  std::vector<std::string> ahead = pictures_after(g().picture_scene, stage);
  if (!ahead.empty()) eng::gfx::prefetch_pictures(std::move(ahead));
}

}  // namespace game
