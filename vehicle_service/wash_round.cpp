/*
 * Runs the wash as two phases that report back through user events. start_round places the vehicle
 * and the gun, kFoamDone brings in the two brush halves and switches mode, and kEnding sets washed
 * and starts the alarm that leads to the drive-off. The hint methods read mode, active and washed
 * to choose the line, the tool and the hand's path, so these must be right before an alarm can
 * fire.
 */
#include "vehicle_service/wash_round.h"

#include "engine/draw.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/sound/sound.h"
#include "shell/stages/stages.h"
#include "vehicle_service/wash_brush.h"
#include "vehicle_service/wash_foam_gun.h"
#include "vehicle_service/wash_vehicle.h"

namespace game {

namespace gfx = eng::gfx;

obj_wash_controll::obj_wash_controll()
    : round_controller(Params{.tutor_flag = "tutor_wash",
                              .hint_alarm = kHintAlarm,
                              .intro_event = kIntroDone,
                              .alarm_rearms = true,
                              .retry_alarm = kRetryAlarm}) {}

std::string obj_wash_controll::digits() const { return name_digits(transport); }

void obj_wash_controll::rearm_hint() {
  // Tools call this on release, even after the ending; the test keeps such a late release from
  // starting the hints again.
  if (!washed) arm_hint_alarm();
}

void obj_wash_controll::rearm_hint_in(int frames) {
  if (!washed) arm_hint_alarm_in(frames);
}

void obj_wash_controll::start_round() {
  mode = 1;
  washed = 0;
  // Must be set before digits() is used for the intro below, since digits() reads it.
  transport = get_name_ts();
  active = tutorial() ? 1 : 0;
  const double cx = eng::room_width() / 2.0, cy = eng::room_height() / 2.0;
  // The y given here is only a start: the vehicle's on_create shifts it until its contour stands
  // on the floor line.
  vehicle = eng::instance_create_depth<obj_wash_ts>(cx - 50, cy + 40, obj_wash_ts::kDepth);
  obj_gwash_pistol* g = eng::instance_create_depth<obj_gwash_pistol>(kGunX, kGunY, obj_gwash_pistol::kDepth);
  gun = g;
  // The gun's intro: in the tutorial the gun waits, locked, for the line's
  // end; otherwise the hint alarm runs from now.
  const std::string intro = one_of("ph_lets_wash" + digits() + "_", 2);
  if (active) {
    g->mt_enable = 0;
    play_intro(intro, true);
  } else {
    play_intro(intro, false);
    rearm_hint();
  }
}

std::string obj_wash_controll::hint_line() {
  const bool coin = eng::platform::irandom(1) == 0;
  // While the tutorial flag is 0, an auto demo has its one fixed line and other hints toss a coin
  // between a phase line and a general one; with the flag set, only phase lines are used.
  if (tutor_flag_now() == 0) {
    if (mode == 1) {
      if (active) return "ph_light_tutor_auto_1_wash";
      return coin ? one_of("ph_light_tutor_1_wash_", 4) : one_of("ph_continue_", 4);
    }
    if (active) return "ph_light_tutor_auto_2_wash";
    return coin ? one_of("ph_light_tutor_2_wash_", 2) : one_of("ph_continue_", 4);
  }
  return mode == 1 ? one_of("ph_light_tutor_1_wash_", 4) : one_of("ph_light_tutor_2_wash_", 2);
}

bool obj_wash_controll::hint_alarm_waits() {
  if (washed) {
    cancel_hint_alarm();
    return true;
  }
  // Only the brush is asked: the gun cancels the alarm itself when pressed. In phase 1 front is
  // empty and the alarm does not wait.
  obj_shetka* f = front.get();
  return f && f->md;
}

void obj_wash_controll::show_hint() {
  service_tool* tool = nullptr;
  int stage = 2;
  double dir = -1, dist = kGunHint;
  if (mode == 1) {
    if (obj_gwash_pistol* gw = gun.get()) tool = gw, stage = gw->stage;
  } else if (obj_shetka* f = front.get()) {
    tool = f, stage = f->stage, dir = 1, dist = kGantryHint;
  }
  if (!tool || tool->md || tool->busy) return;
  // The hand's start and target are computed once from the tool's position, so a tool under way
  // would be missed; the request is put off until it rests.
  if (tool->gliding()) {
    retry_hint_request();
    return;
  }
  wash_help* h = eng::instance_create<wash_help>(tool->x, tool->y);
  h->moded = active;
  h->idd = tool;
  // dir is the way the hand goes in stage 2, and stage 1 turns it round: the gun at 900 in stage 2
  // gives 900 + 100 * -1 = 800, the gantry goes 200 to the right in stage 2 and 200 to the left in
  // stage 1.
  h->tar_x = stage == 1 ? tool->x - dist * dir : tool->x + dist * dir;
  h->tar_y = tool->y;
}

void obj_wash_controll::round_alarm(int n) {
  if (n == kDriveOffAlarm) user_event(kDriveOff);
}

void obj_wash_controll::round_user(int n) {
  if (n == kFoamDone) foam_done();
  else if (n == kEnding) ending();
  else if (n == kDriveOff) {
    snd("g" + digits() + "_engine_start");
    if (obj_wash_ts* v = vehicle.get()) v->drive_off();
  }
}

void obj_wash_controll::foam_done() {
  // The cone raises this event before the gun leaves, so its hint count can still be read here.
  const int hints = gun ? gun->help_cnt : 0;
  level_event(LevelEvent{.id = "0_hint_soap", .detail = std::to_string(hints)});
  level_event("3_end_soap");
  // Worked out afresh because demo_done may have cleared it in phase 1: in the tutorial the first
  // gantry hint is a demo again.
  active = tutor_flag_now() == 0 ? 1 : 0;
  const double rw = eng::room_width(), rh = eng::room_height();
  // The rear half first, so the front half finds it when it starts to scrub.
  obj_shetka_zad* r = eng::instance_create<obj_shetka_zad>(rw + 200, rh / 2 + obj_shetka_zad::kDy);
  rear = r;
  r->glide_to(obj_shetka_zad::kArriveX, r->y, obj_shetka::kArriveSpeed);
  obj_shetka* f = eng::instance_create<obj_shetka>(rw + 200, rh / 2 + obj_shetka::kDy);
  front = f;
  f->glide_to(obj_shetka::kArriveX, f->y, obj_shetka::kArriveSpeed);
  mode = 2;
}

void obj_wash_controll::ending() {
  // The wash is done: no hint alarm, no retry from here on.
  washed = 1;
  cancel_hint_alarm();
  alarm[kRetryAlarm] = -1;
  finish_tutorial();
  snd_lfplay(one_of("gc_inspiration_", 10));
  alarm[kDriveOffAlarm] = kDriveOffFrames;
  // Each coarse grid point has one chance in five of a sparkle, so 50 points give about 10;
  // without a grid there are none.
  if (obj_wash_ts* v = vehicle.get())
    for (const GridPoint& p : v->llist_big)
      if (eng::platform::irandom_range(1, 5) == 3) eng::instance_create<obj_star_wash>(p.x, p.y);
}

void obj_wash_controll::let_go_of_tools() {
  // The dispatcher has already let go of the fingers this frame: a tool it
  // released is not released again.
  const uint64_t now = eng::frame_number();
  // A tool that was never released holds UINT64_MAX, which matches no real frame number, so it is
  // let go here. The -1 stands for no finger; the gun's handler ignores the argument.
  for (wash_tool* t : eng::instances<wash_tool>())
    if (t->released_on() != now && !t->destroyed()) t->on_touch_release(-1);
}

void obj_wash_controll::on_step() {
  if (eng::platform::app_paused_by_os()) let_go_of_tools();
  if (eng::input::key_pressed("Left Alt") || eng::input::key_pressed("Right Alt")) user_event(kHintRequest);
}

void obj_wash_controll::on_draw() {
  if (eng::platform::os_type() != eng::platform::Os::windows) return;
  // Where the banner goes, and the pointer's room x, for developers.
  const Globals& G = g();
  gfx::DrawStateGuard keep;
  gfx::set_color(eng::kBlack);
  gfx::set_alpha(0.5);
  gfx::draw_rectangle(G.view_x, G.view_y_end - 60, G.view_x + 320, G.view_y_end, false);
  gfx::set_alpha(1);
  gfx::font_set(font0());
  gfx::text_align(gfx::HAlign::left, gfx::VAlign::middle);
  gfx::draw_text(G.view_x + 150, G.view_y_end - 30, text_form(eng::input::finger(0).x));
}

}  // namespace game
