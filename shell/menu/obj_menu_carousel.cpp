#include "shell/menu/obj_menu_carousel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/menu/obj_btn_game.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/stages/stages.h"
#include "shell/startup/settings.h"
#include "shell/ui/obj_dlg.h"

namespace game {

namespace {

// Arch anchors between the parked slots: from the left end over the top
// (512, 222) to the right end.
constexpr double kArchX[] = {58, 148, 252, 376, 512, 648, 772, 882, 966};
constexpr double kArchY[] = {330, 296, 264, 236, 222, 236, 264, 296, 330};
constexpr double kParkedY = 286;

// A stage read from the settings, fit to pick a slot: rounded and kept
// within 0 .. last.
int whole_stage(double v, int last) { return static_cast<int>(std::clamp(std::nearbyint(v), 0.0, double(last))); }

}  // namespace

void obj_menu_carousel::build_anchors() {
  pos_x.clear();
  pos_y.clear();
  const int parked = std::max(0, size - 5);
  for (int i = 0; i < parked; ++i) pos_x.push_back(kParkedLeftX), pos_y.push_back(kParkedY);
  for (size_t i = 0; i < std::size(kArchX); ++i) pos_x.push_back(kArchX[i]), pos_y.push_back(kArchY[i]);
  for (int i = 0; i < parked; ++i) pos_x.push_back(kParkedRightX), pos_y.push_back(kParkedY);
}

void obj_menu_carousel::on_create() {
  Globals& s = g();
  size = get_stages_cnt(s.cur_chapter);
  const int last = std::max(0, size - 1);

  const eng::SpriteId fmask = loadSprite("menu/spr_btn_game_fa.png", "spr_btn_game_blur");
  build_anchors();

  // Every stage reached: the row starts where the child last played.
  progress_ = whole_stage(setting_num(get_name_chapter(s.cur_chapter)), last);
  double start = progress_ >= last ? setting_num("last_na") : progress_;
  if (start > last) start = 0;
  pos = whole_stage(start, last);
  sd("PROGRESS: " + text_form(get_progress(s.cur_chapter)));

  const std::string folder = "menu/" + get_name_chapter(s.cur_chapter) + "/";
  const eng::SpriteId play = loadSprite("menu/spr_btn_game_play_0.png", "spr_btn_game_play");
  const eng::SpriteId arrow = loadSprite("builtin/spr_cur_arrow.png", "spr_cur_arrow");
  btns.clear();
  for (int i = 0; i < size; ++i) {
    const double slot = slot_of(i);
    auto* b = eng::instance_create<obj_btn_game>(array_lval(pos_x, slot), array_lval(pos_y, slot));
    b->ind = i;
    b->owner = this;
    const std::string n = std::to_string(i);
    b->set_picture(loadSprite(folder + "spr_btngame_" + n + ".png", "spr_btn_game_" + n));
    b->s_play = play;
    b->s_fmask = fmask;
    b->s_arrow = arrow;
    b->current = i == progress_ ? 1 : 0;
    b->lock = i > progress_ ? 1 : 0;
    btns.emplace_back(b);
  }

  move_to = -1;
  d_pos = 0;
  pre_dpos = 0;
  md = 0;
  alarm[kAlarmComingSoon] = 1;
  send_event(analytics_category("main_menu"), {"enter", run_text()});
}

void obj_menu_carousel::on_alarm(int n) {
  if (n != kAlarmComingSoon) return;
  Globals& s = g();
  // Back from the facts scene of the last stage: the chapter is done.
  if (progress_ == size - 1 && s.coming_soon && s.room_pre == rm_action_lvl) {
    sd("COMING SOON SHOW AFTER LAST CHAPTER");
    s.coming_soon = 0;
    auto* d = eng::instance_create<obj_dlg>(eng::room_width() / 2.0, eng::room_height() / 2.0);
    d->name = "coming_soon";
  }
}

void obj_menu_carousel::move_row() {
  const double last = size - 1;
  if (move_to != -1) {
    // Automatic scroll: faster the farther away, never past the target.
    if (pos != move_to) {
      const double dist = std::abs(move_to - pos);
      const double step = std::clamp(dist, 1.0, 6.0) * 0.15;
      pos = pos < move_to ? std::min(pos + step, move_to) : std::max(pos - step, move_to);
    } else {
      move_to = -1;
    }
  } else if (md) {
    pos = std::clamp(pos + d_pos, 0.0, last);
  } else if (pre_dpos == 0) {
    if (pos != std::floor(pos)) move_to = std::nearbyint(pos);
  } else {
    // Coasting: 72 % of the speed each frame, never below 0.1 stage a frame;
    // once slow, the scroll finishes at the next stage in its direction.
    const double speed = std::clamp(std::abs(pre_dpos * 0.72), 0.1, 10.0);
    d_pos = pre_dpos > 0 ? speed : -speed;
    pos = std::clamp(pos + d_pos, 0.0, last);
    if (std::abs(d_pos) < 0.11) move_to = d_pos > 0 ? std::ceil(pos) : std::floor(pos);
  }
}

void obj_menu_carousel::lay_out_tiles() {
  const double top = std::nearbyint(pos);
  for (auto& r : btns) {
    obj_btn_game* b = r.get();
    if (!b) continue;
    b->active = b->ind == top ? 1 : 0;
    const double slot = slot_of(b->ind);
    b->x = array_lval(pos_x, slot);
    b->y = array_lval(pos_y, slot);
  }
  pre_dpos = d_pos;
  d_pos = 0;
  for (auto& r : btns) {
    obj_btn_game* b = r.get();
    if (!b) continue;
    // Larger towards the top of the arch, and in front of the smaller ones.
    const double scale = 0.8 - 0.5 * lecf(0, kCentreX, std::abs(kCentreX - b->x));
    b->image_xscale = b->image_yscale = scale;
    b->depth = static_cast<int>(std::lround(-100 * scale));
    b->visible = !(b->x == kParkedLeftX || b->x == kParkedRightX);
  }
}

void obj_menu_carousel::on_end_step() {
  move_row();
  lay_out_tiles();
  // At rest on a stage that can start: its first room's pictures are decoded
  // ahead on the engine's worker.
  if (!md && move_to == -1 && pos == std::floor(pos) && pos <= progress_) prefetch_stage_start(int(pos));
}

}  // namespace game
