/*
 * Runs one refuelling as a chain of events between the station's objects. start_round() builds
 * them and keeps references; the nozzle, pump and gauge reach the controller with find(). A
 * grabbed nozzle follows the finger in on_step() until snap() sets its busy flag, which lets the
 * pump accept taps. Each tap starts a gauge step; the end of the fourth sends kLeave to the
 * nozzle, which sends kFinish to the controller, which starts the vehicle, whose animation end
 * changes the room. The hint alarm is cancelled at a grab and armed again when a glide ends or a
 * tap counts.
 */
#include "vehicle_service/fuel_station.h"

#include <algorithm>
#include <cmath>

#include "engine/collision.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/skeleton.h"
#include "engine/storage.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/drag/keep_out.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/sound/sound.h"
#include "shell/stages/stages.h"
#include "shell/startup/settings.h"
#include "vehicle_service/hose.h"

namespace game {

namespace gfx = eng::gfx;
namespace skel = eng::skel;

namespace {

// The three fuel sounds.
constexpr const char* kNozzleSound = "snd_fuel_nozzle";
constexpr const char* kFillerSound = "snd_fuel_filler";
constexpr const char* kPumpSound = "snd_fuel_pump";



}  // namespace

// An unknown name gives nullopt; the nozzle then takes its own starting place as the filler point.
std::optional<std::array<double, 2>> get_fuel_pos(const std::string& vehicle) {
  struct Row {
    const char* name;
    double x, y;
  };
  static constexpr Row kRows[] = {
      {"g1_yellow_truck", 382, 322}, {"g2_red_jeep", 177, 300}, {"g3_crane", 305, 214},
      {"g4_mini_jeep", 284, 260},    {"g5_long_jeep", 142, 308}, {"g6_pickup", 350, 328},
  };
  for (const Row& r : kRows)
    if (vehicle == r.name) return std::array<double, 2>{r.x, r.y};
  return std::nullopt;
}

// ---- controller ----------------------------------------------------------------------

obj_fuel_controll::obj_fuel_controll()
    : round_controller(Params{.tutor_flag = "tutor_gas", .hint_alarm = kHintAlarm, .intro_event = kIntroDone}) {}

obj_fuel_controll* obj_fuel_controll::find() { return eng::instance_first<obj_fuel_controll>(); }

void obj_fuel_controll::rearm_hint() {
  // Once the tank is full the station only drives off: no more hints.
  if (!finished) arm_hint_alarm();
}

std::string obj_fuel_controll::digits() const { return name_digits(transport); }

void obj_fuel_controll::start_round() {
  transport = get_name_ts();
  active = tutorial() ? 1 : 0;
  mode = 1;
  finished = 0;

  const double cx = eng::room_width() / 2.0, cy = eng::room_height() / 2.0;
  pump = eng::instance_create_depth<obj_tapper>(cx, cy, kPumpDepth);
  gauge = eng::instance_create_depth<obj_gas_icon>(cx, cy, kGaugeDepth);

  // The vehicle: placed by its contour's box (bottom on y = 540), then shown
  // as its skeleton's setup pose.
  obj_garage_ts* ts = eng::instance_create_depth<obj_garage_ts>(cx - 140, cy + 85, kVehicleDepth);
  vehicle = ts;
  const eng::SpriteId contour =
      loadSprite("transport/" + transport + "/spr_c_" + transport + "_0.png", "spr_contour");
  ts->sprite_index = contour;
  if (gfx::sprite_exists(contour)) {
    // y is the place of the picture's origin, so the bottom is y - origin + height, at full size.
    // With y = 445, origin 100 and height 250 it is 595, and y moves by -55 to 390. Without a
    // contour the vehicle stays where it was created.
    const double bottom = ts->y - gfx::sprite_yorigin(contour) + gfx::sprite_height(contour);
    ts->y += kVehicleBottom - bottom;
  }
  ts->sprite_index = get_garage_anim(transport);
  skel::set_animation(*ts, skel::kSetupPose);
  ts->image_speed = 0;
  ts->image_xscale = ts->image_yscale = kVehicleScale;

  hook = loadSprite("game_gas/hook.png", "hook");
  nozzle = eng::instance_create_depth<obj_gfuel_pistol>(kNozzleX, kNozzleY, kNozzleDepth);

  const std::string intro = one_of("ph_lets_fuel" + digits() + "_", 2);
  if (active) {
    // The tutorial: nothing moves until the auto demo; the first hint comes
    // 10 frames after the intro line (no alarm runs before).
    nozzle->mt_enable = 0;
    pump->mt_enable = 0;
    play_intro(intro, true);
  } else {
    play_intro(intro, false);
    arm_hint_alarm();
  }
}

std::string obj_fuel_controll::hint_line() {
  if (tutor_flag_now() == 0) {
    if (mode == 1) return "ph_light_tutor_auto_1_refueling";
    return eng::platform::irandom(1) == 0 ? one_of("ph_lets_fuel_pump_", 2) : one_of("ph_continue_", 4);
  }
  if (mode == 1) return one_of("ph_light_tutor_1_refueling_", 2);
  return one_of("ph_lets_fuel_pump_", 2);
}

void obj_fuel_controll::round_user(int n) {
  if (n == kFinish) finish();
}

void obj_fuel_controll::show_hint() {
  obj_gfuel_pistol* gun = nozzle.get();
  if (gun && gun->md) return;  // held: the alarm is armed again, no hand
  if (mode == 1) {
    if (!gun) return;
    gas_help* h = eng::instance_create<gas_help>(gun->x, gun->y);
    h->mode = active;
    h->idd = gun;
    h->tar_x = gun->pos_x;
    h->tar_y = gun->pos_y;
  } else {
    gas_tap_help* h = eng::instance_create<gas_tap_help>(kTapHelpX, kTapHelpY);
    h->idd = pump.get();
    h->mode = active;
  }
  // One demo per request: the hand has copied the flag, so the next hint is an ordinary one. The
  // return above for a held nozzle skips this line, and the demo stays due.
  active = 0;
}

void obj_fuel_controll::finish() {
  // Needed because the nozzle's leaving glide ends in on_path_end(), whose rearm_hint() would
  // otherwise bring up a hint after the refuelling is over.
  finished = 1;
  cancel_hint_alarm();
  finish_tutorial();
  snd_lfplay(one_of("gc_inspiration_", 10));
  snd("g" + digits() + "_engine_start");
  if (obj_garage_ts* ts = vehicle.get()) ts->drive_off();
  level_event("103_exit_success");
}

void obj_fuel_controll::on_draw_end() {
  if (gfx::sprite_exists(hook)) gfx::draw_sprite(hook, 0, kHookX, kHookY);
  if (eng::platform::os_type() == eng::platform::Os::windows) {
    // Where the banner goes, for developers.
    const Globals& G = g();
    const eng::Color color = gfx::get_color();
    const double alpha = gfx::get_alpha();
    gfx::set_color(eng::kBlack);
    gfx::set_alpha(0.5);
    gfx::draw_rectangle(G.view_x, G.view_y, G.view_x + 320, G.view_y + 60, false);
    gfx::set_color(color);
    gfx::set_alpha(alpha);
  }
}

// ---- nozzle ------------------------------------------------------------------------

void obj_gfuel_pistol::on_create() {
  sprite_index = loadSprite("game_gas/spr_gun_0.png", "spr_gfuel_pistol");
  gfx::sprite_set_origin(sprite_index, kOriginX, kOriginY);
  spr_konec = loadSprite("game_gas/spr_gun_1.png", "spr_gfuel_gun_konec");
  // The same origin as the gun picture, so both parts line up when drawn at one x, y and turn
  // about one point.
  gfx::sprite_set_origin(spr_konec, kOriginX, kOriginY);
  spr_rychka = loadSprite("game_gas/gun_hand.png", "spr_gfuel_gun_rychka");
  hand_for_point = loadSprite("game_gas/spr_hand_point.png", "hand_for_point");
  image_angle = kAngle;
  image_speed = 0;
  // md is 1 while a finger holds the nozzle; busy turns 1 at the snap and stays so, which shuts
  // out further drags.
  md = busy = gun_inside = help_cnt = 0;
  mdx = mdy = 0;
  anim_val = -1;
  anim_step = 0.1;
  hand_p_alpha = 0;
  const auto filler = get_fuel_pos(get_name_ts());
  pos_x = filler ? (*filler)[0] : x;
  pos_y = filler ? (*filler)[1] : y;
  const eng::Vec2 box = dp_box(320, 50);
  b_width = box.x;
  b_height = box.y;
  obj_hose* hose = eng::instance_create<obj_hose>(x, y);
  hose->target = this;
}

void obj_gfuel_pistol::on_step() {
  if (!md || busy) return;
  x = mt_mouse_x + mdx;
  y = mt_mouse_y + mdy;

  // A triangle wave: from -1 up in steps of 0.1, clamped at 1, where the step turns negative, then
  // back down to -1.
  anim_val = std::clamp(anim_val + anim_step, -1.0, 1.0);
  if (anim_val <= -1 || anim_val >= 1) anim_step = -anim_step;

  // Tested on the finger's own place, before the pushes below could hold the nozzle away from the
  // filler. The limit is strict: 45 across and 60 down is exactly 75 and does not snap, 44 and 60
  // (about 74.4) does.
  if (std::hypot(x - pos_x, y - pos_y) < kSnapDistance) {
    snap();
    return;
  }
  push_off_buttons(*this);
  push_below_banner(*this);
}

void obj_gfuel_pistol::snap() {
  level_event("2_hose_insert");
  level_event(LevelEvent{.id = "0_hose_hint", .after_run = std::to_string(help_cnt)});
  gun_inside = 1;
  md = 0;
  busy = 1;
  obj_fuel_controll* c = obj_fuel_controll::find();
  // Set, like md = 0 above, before the hint request below: show_hint() gives up on a held nozzle
  // and picks its hand by mode.
  if (c) c->mode = 2;
  if (c && c->tutor_flag_now() == 0) {
    // The tutorial goes on at once with the pump's demo.
    if (c) {
      c->active = 1;
      c->user_event(round_controller::kHintRequest);
    }
  } else {
    g().help_destr = 1;
    if (c) c->active = 0;
  }
  // A glide needs some length to end; without on_path_end() the hint alarm cancelled at the grab
  // would not be armed again.
  if (x == pos_x && y == pos_y) x -= 1;
  glide_to(pos_x, pos_y, kSnapSpeed);
}

void obj_gfuel_pistol::on_end_step() {
  // Only a held nozzle is kept in: the leaving glide has to cross the view's edge.
  if (!md || busy) return;
  // Inside the view, by the picture's own box.
  const Globals& G = g();
  const double w = gfx::sprite_width(sprite_index), h = gfx::sprite_height(sprite_index);
  const double xo = gfx::sprite_xorigin(sprite_index), yo = gfx::sprite_yorigin(sprite_index);
  eng::Rect b = eng::collision::bbox(*this);
  if (b.top < G.view_y) y = G.view_y + yo;
  else if (b.bottom > G.view_y + G.game_height) y = G.view_y + G.game_height - (h - yo);
  if (b.left < G.view_x) x = G.view_x + xo;
  else if (b.right > G.view_x + G.game_width) x = G.view_x + G.game_width - (w - xo);
  // Below the ad box at the top left while ads are on.
  if (G.ad) {
    // The box is taken anew because the clamps above may have moved the nozzle. With the view at
    // 0, an ad box 100 high and a top of 20, y grows by 80.
    b = eng::collision::bbox(*this);
    if (b.top < G.view_y + b_height && b.left < G.view_x + b_width) y += G.view_y + b_height - b.top;
  }
}

void obj_gfuel_pistol::on_touch_press(int /*finger*/) {
  if (busy || gliding()) return;
  snd(kNozzleSound);
  eng::instance_destroy_all<gas_help>();
  if (obj_fuel_controll* c = obj_fuel_controll::find()) {
    c->cancel_hint_alarm();
    c->helper_off = 1;
  }
  if (!md) {
    md = 1;
    // Keeps the grabbed spot under the finger: a nozzle at 695 touched at 720 gives mdx = -25, so
    // a finger at 500 puts x at 475.
    mdx = x - mt_mouse_x;
    mdy = y - mt_mouse_y;
    anim_val = -1;
    anim_step = 0.1;
  }
}

void obj_gfuel_pistol::on_touch_release(int /*finger*/) {
  // After the snap the finger is still down; its release must not pull the nozzle out again.
  if (busy || !md) return;
  if (x == xstart && y == ystart) x += 1;  // every glide has a length and ends
  glide_to(xstart, ystart, kHomeSpeed);
  md = 0;
}

void obj_gfuel_pistol::on_path_end() {
  // busy is set before the glide into the filler starts, so it tells that arrival from a return to
  // the hook. It is still 1 on the leaving glide, which therefore ends with the filler sound too.
  snd(busy ? kFillerSound : kNozzleSound);
  if (obj_fuel_controll* c = obj_fuel_controll::find()) c->rearm_hint();
}

void obj_gfuel_pistol::on_user(int n) {
  if (n != kLeave) return;
  glide_to(x + kLeaveDistance, y, kLeaveSpeed);
  if (obj_fuel_controll* c = obj_fuel_controll::find()) c->user_event(obj_fuel_controll::kFinish);
}

void obj_gfuel_pistol::draw_handle() {
  gfx::SpriteDraw d;
  d.x = x + 9;
  d.y = y - 20;
  d.xscale = image_xscale;
  d.yscale = image_yscale;
  d.angle = image_angle + 8;
  gfx::draw_sprite(spr_rychka, d);
}

void obj_gfuel_pistol::draw_gun() {
  gfx::SpriteDraw d;
  d.x = x;
  d.y = y;
  d.xscale = image_xscale;
  d.yscale = image_yscale;
  d.angle = image_angle;
  d.alpha = image_alpha;
  if (!gun_inside) gfx::draw_sprite(spr_konec, d);
  gfx::draw_sprite(sprite_index, d);
}

void obj_gfuel_pistol::on_draw() {
  if (!md) draw_handle();
}

void obj_gfuel_pistol::on_draw_end() {
  if (md) {
    hand_p_alpha = std::min(1.0, hand_p_alpha + 0.1);
    draw_handle();
    draw_gun();
    gfx::SpriteDraw p;
    p.x = pos_x - 35;
    // Bobs between 40 and 50 above the filler point, less a fixed shift to the left: anim_val -1
    // gives 40, 0 gives 45, 1 gives 50.
    p.y = pos_y - 40 - 5 * (anim_val + 1);
    p.alpha = hand_p_alpha;
    gfx::draw_sprite(hand_for_point, p);
  } else {
    hand_p_alpha = 0;
    draw_gun();
  }
}

// ---- pump ------------------------------------------------------------------------

void obj_tapper::on_create() {
  sprite_index = loadSprite("game_gas/gas_station_pump.json", "spr_tapper");
  skel::set_animation(*this, "idle");
  busy = 0;
  cnn = 0;
}

void obj_tapper::on_touch_press(int /*finger*/) {
  obj_fuel_controll* c = obj_fuel_controll::find();
  obj_gfuel_pistol* gun = c ? c->nozzle.get() : nullptr;
  // A tap counts only with the nozzle inserted and the pump at rest, so quick taps during "action"
  // are dropped and cnn cannot run ahead of the animation.
  if (!gun || !gun->busy || busy || skel::animation(*this) != "idle") return;
  skel::set_animation(*this, "action");
  cnn += 1;
  level_event("3_pump_tap_" + std::to_string(cnn));
  if (obj_gas_icon* gauge = c->gauge.get()) skel::set_animation(*gauge, "action_" + std::to_string(cnn));
  c->rearm_hint();
  snd(kPumpSound);
  eng::instance_destroy_all<gas_tap_help>();
}

void obj_tapper::on_animation_end(const std::string& animation) {
  if (animation != "action") return;
  skel::set_animation(*this, "idle");
  // Without this the pump, idle again, would take a fifth tap and ask the gauge for "action_5".
  if (cnn >= 4) busy = 1;
}

// ---- gauge -------------------------------------------------------------------------

void obj_gas_icon::on_create() {
  sprite_index = loadSprite("game_gas/gas_station_arrow.json", "spr_gas_station_arrow");
  skel::set_animation(*this, "idle_0");
}

void obj_gas_icon::on_animation_end(const std::string& animation) {
  if (animation.rfind("action_", 0) != 0) return;
  // 7 is the length of "action_": "action_3" gives "3", and the gauge then rests on "idle_3".
  const std::string step = animation.substr(7);
  skel::set_animation(*this, "idle_" + step);
  if (step != "4") return;
  obj_fuel_controll* c = obj_fuel_controll::find();
  if (!c) return;
  c->cancel_hint_alarm();
  if (obj_gfuel_pistol* gun = c->nozzle.get()) {
    gun->gun_inside = 0;
    gun->user_event(obj_gfuel_pistol::kLeave);
  }
}

// ---- vehicle -------------------------------------------------------------------------

void obj_garage_ts::drive_off() {
  skel::set_hold(*this, true);
  skel::set_animation(*this, "action");
  // start_round() left the speed at 0, at which "action" would not advance to the end that changes
  // the room.
  image_speed = 1;
  driving = 1;
}

void obj_garage_ts::on_animation_end(const std::string& animation) {
  if (!driving || animation != "action") return;
  driving = 0;
  level_event("102_exit");
  destroy();
  const int stage = g().cur_stage;
  room_goto_ext(stage == 2 || stage == 7 ? rm_action_click_lvl : rm_action_lvl, kSwapSlide, true);
}

}  // namespace game
