/*
 * Holds the stateless helpers the rooms call: an arc path built from a fixed table, names derived
 * from the current stage, and access to the pause button. The action rooms' part reads cur_stage
 * from the globals, so that must be set first. get_queue_sfx fills the shared sound queue and
 * next_queued_sound drains it from the front, one name a call.
 */
#include "paleontology/common.h"

#include <array>
#include <cctype>

#include "engine/collision.h"
#include "shell/backgrounds/obj_bg.h"
#include "shell/core/globals.h"
#include "shell/input/mtObj.h"
#include "shell/navigation/navigation.h"
#include "shell/pause/obj_pause.h"
#include "shell/stages/stages.h"

namespace game {

// ---- arc flight ------------------------------------------------------------------

namespace {
struct ArcPoint {
  double f, h, speed;  // share of the way, lift, speed factor in percent
};
// The lift peaks at half way and is zero at both ends, while the speed factor is lowest around the
// top.
constexpr std::array<ArcPoint, 7> kArc = {{
    {0.0, 0, 80},
    {1.0 / 6, 40, 80},
    {1.0 / 3, 80, 44},
    {1.0 / 2, 100, 44},
    {2.0 / 3, 80, 70},
    {5.0 / 6, 40, 90},
    {1.0, 0, 100},
}};
constexpr double kArcSpeed = 24;
}  // namespace

ArcFlight arc_flight(double sx, double sy, double tx, double ty) {
  ArcFlight a;
  const double dx = sx - tx, dy = sy - ty;
  // dx is positive when the target lies to the left. A dx of 300 gives 1.3; 100 or less, 510 or
  // more, and every flight to the right give 1.5.
  a.coef = (dx > 100 && dx < 510) ? 1 + dx / 1000 : 1.5;
  a.speed = kArcSpeed * a.coef;
  // Subtracting the lift raises the point, as y grows downwards. From x 600 to x 300 the middle
  // point stands at x 450, 130 above the straight line (100 · 1.3).
  for (const ArcPoint& p : kArc) a.path.points.push_back({sx - p.f * dx, sy - p.f * dy - p.h * a.coef, p.speed});
  // The last point is the target itself, not a sum that rounds near it.
  a.path.points.back().x = tx;
  a.path.points.back().y = ty;
  return a;
}

void start_arc_flight(eng::Instance& inst, double tx, double ty) {
  const ArcFlight a = arc_flight(inst.x, inst.y, tx, ty);
  inst.path_start(a.path, a.speed, eng::PathEnd::stop, true);
}

// ---- action rooms ------------------------------------------------------------------

namespace {
// Stages 0 and 5 have no entry: the null result becomes an empty list in get_stage_anim.
const char* scene_file(int stage) {
  switch (stage) {
    case 1: return "trex_stage_2.json";
    case 2: return "trex_stage_3.json";
    case 3: return "trex_stage_4.json";
    case 4: return "trex_stage_5.json";
    case 6: return "tric_stage_2.json";
    case 7: return "tric_stage_3.json";
    case 8: return "tric_stage_4.json";
    case 9: return "tric_5.json";
    default: return nullptr;
  }
}
}  // namespace

std::vector<std::string> get_stage_anim() {
  if (obj_bg* bg = eng::instance_first<obj_bg>()) bg->sprite_index = loadSprite("background/fon.json", "spr_bg_act");
  const int stage = g().cur_stage;
  const char* file = scene_file(stage);
  if (!file) return {};
  return {"chapter/" + get_name_chapter(g().cur_chapter) + "/stage" + std::to_string(stage + 1) + "/" + file};
}

void get_queue_sfx() {
  auto& q = g().queue_sfx;
  // Clearing comes before the stage switch, so a stage without actions ends with an empty queue
  // rather than the previous stage's sounds.
  q.clear();
  const int stage = g().cur_stage;
  const std::string h = "h" + std::to_string(stage);
  int actions = 0;
  switch (stage) {
    case 1: case 2: case 3: case 7: case 8: actions = 3; break;
    case 4: case 6: case 9: actions = 4; break;
    default: return;
  }
  for (int k = 1; k <= actions; ++k) {
    q.push_back(h + "_action_" + std::to_string(k));
    // No idle sound follows the last action. Stage 1 gives h1_action_1, h1_idle, h1_action_2,
    // h1_idle, h1_action_3.
    if (k == actions) break;
    // Stage 9 numbers its idle sounds; the others repeat one.
    q.push_back(stage == 9 ? h + "_idle_" + std::to_string(k) : h + "_idle");
  }
}

std::string next_queued_sound() {
  auto& q = g().queue_sfx;
  if (q.empty()) return "";
  std::string s = q.front();
  q.pop_front();
  return s;
}

std::string story_line() {
  const int stage = g().cur_stage;
  // Each run of five stages counts from 1: stages 0 to 4 give 1 to 5, and stages 5 to 9 give 1 to
  // 5 again.
  const int k = stage < 5 ? stage + 1 : stage - 4;
  std::string chapter = get_name_chapter(g().cur_chapter);
  // std::toupper is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : chapter) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "hst" + std::to_string(k) + "_" + chapter + "_" + get_name_dino();
}

// ---- pause button --------------------------------------------------------------

eng::Instance* pause_button() { return eng::instance_first<obj_PauseBtn>(); }

bool in_pause_box(double x, double y) {
  eng::Instance* p = pause_button();
  if (!p) return false;
  const eng::Rect r = eng::collision::bbox(*p);
  // Left and top edges count as inside, right and bottom edges do not.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void pause_button_off() {
  for (obj_PauseBtn* p : eng::instances<obj_PauseBtn>()) p->mt_enable = 0;
}

void pause_button_remove() { eng::instance_destroy_all<obj_PauseBtn>(); }

}  // namespace game
