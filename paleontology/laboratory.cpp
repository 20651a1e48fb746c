// The laboratory's controller, the robot arm and the dinosaur.
#include "paleontology/laboratory.h"

#include "engine/audio.h"
#include "engine/collision.h"
#include "engine/draw.h"
#include "engine/skeleton.h"
#include "paleontology/common.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/drag/obj_help_drag.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/stages/stages.h"

namespace game {

namespace gfx = eng::gfx;

namespace {
constexpr const char* kTutorFlag = "tutor_dino_revive";
constexpr double kGlassStep = 10;
constexpr double kArmDownSpeed = 0.4, kArmUpSpeed = 0.5;
constexpr double kPenFromPad = 246;
}  // namespace

// ---- sounds kept going --------------------------------------------------------------

void KeptSound::keep() {
  // A zero handle counts as silent, so the first call starts the sound and later calls restart it
  // only after it has run out. Step events can call this each frame without stacking copies.
  if (!handle || !eng::audio::is_playing(handle)) handle = snd(name);
}
void KeptSound::play() {
  stop();
  handle = snd(name);
}
void KeptSound::stop() {
  if (handle) eng::audio::stop(handle);
  handle = 0;
}

// ---- controller ------------------------------------------------------------------

obj_dino_revive_controll* obj_dino_revive_controll::get() {
  return eng::instance_first<obj_dino_revive_controll>();
}

obj_dino_revive_controll::obj_dino_revive_controll()
    : round_controller(Params{.tutor_flag = kTutorFlag,
                              .sound_session = false,
                              .hint_alarm = kHintAlarm,
                              .intro_event = kArmHints,
                              .request_waits_for_act = true}) {}

void obj_dino_revive_controll::start_round() {
  depth = -1;
  spr_glass_ = loadSprite("game_revive/glass.png", "spr_glass");
  spr_roof_ = loadSprite("game_revive/stand.png", "spr_caps_roof");
  spr_monitor_ = loadSprite("game_revive/monitor.png", "spr_monitor");
  spr_keyboard_ = loadSprite("game_revive/keyboard.png", "spr_keyboard");
  if (g().cur_stage == 9) {
    spr_egg_ = loadSprite("game_revive/tric/egg.png", "spr_egg");
    spr_stand_ = loadSprite("game_revive/tric/stand.png", "spr_stand");
  }
  const double h = eng::room_height();
  lvl_start = 1;
  glass_on = 1;
  // The glass travels 498 units in steps of 10, so it lands after 50 steps at h / 2 - 48, two past
  // the end point.
  glass_y = glass_draw_y_ = h / 2 - 548;
  glass_end_point = h / 2 - 50;
  stage = 0;
  if (auto p = get_dino_puzzle_pos()) dino_x = (*p)[0], dino_y = (*p)[1];

  // The position has to be settled first: the dinosaur's create event lays its grid of dots from x
  // and y. The pad waits at y -500 until the arm moves it.
  eng::instance_create_depth<obj_dino_revive>(dino_x, dino_y, 0);
  eng::instance_create_depth<obj_revive_pad>(kPadX, kPadStartY, obj_revive_pad::kDepth);
  eng::instance_create<obj_robo_hand>(eng::room_width() / 2.0 - 70, h / 2);
  play_intro("ph_live_start_1", false);
  // active lasts for the whole visit, while mode is used up by the first hint shown; the folding
  // screen sets mode again for its own first hint.
  active = mode = tutorial() ? 1 : 0;
  stilus_taken = 0;
}

void obj_dino_revive_controll::stylus_taken() {
  // A press on the pad and one on the stylus both end up here, so the flag keeps the event to one
  // a visit.
  if (stilus_taken) return;
  stilus_taken = 1;
  level_event("3_stilus_taken");
}

void obj_dino_revive_controll::intro_done() {
  // Also reached from the stylus, which sends user event kArmHints once it is out of its box on a
  // visit without the tutorial.
  if (active) arm_hint_alarm_in(kTutorialHintFrames);
  else arm_hint_alarm();
}

std::string obj_dino_revive_controll::hint_line() {
  return one_of(stage == 0 ? "ph_live_stilus_help_" : "ph_live_shirma_help_", 2);
}

bool obj_dino_revive_controll::hint_blocked() {
  // No stylus counts as a stylus at rest.
  const obj_revive_pen* pen = obj_revive_pen::get();
  return pen && pen->pick == 1;
}

void obj_dino_revive_controll::show_hint() {
  if (stage == 0) {
    obj_revive_pen* pen = obj_revive_pen::get();
    obj_revive_pad* pad = obj_revive_pad::get();
    if (pen) pen->mt_enable = 0;
    if (pad) pad->mt_enable = 0;
    if (pen && pad) help_drag(pen->x, pen->y, pad->x, pad->y, mode, pen);
  } else {
    if (obj_revive_cover* cover = obj_revive_cover::get()) {
      cover->mt_enable = 0;
      // The target lies 70 units short of success_x(), so a screen carried no further than this
      // does not wake the dinosaur.
      help_drag(cover->x, cover->y, eng::room_width() / 2.0 - 200, cover->y, 0, cover);
    }
  }
  mode = 0;
}

void obj_dino_revive_controll::on_step() {
  // The props stand behind the dinosaur at the egg stage, in front otherwise.
  depth = g().cur_stage == 9 && glass_on ? 1 : -1;
  // Taken before the move, so the picture runs one step behind glass_y. It also has to come before
  // the return below, or the last 10 units would not be drawn.
  glass_draw_y_ = glass_y;
  if (!lvl_start) return;
  flask_.keep();
  glass_y += kGlassStep;
  if (glass_y >= glass_end_point) {
    flask_.stop();
    lvl_start = 0;
    // This hands control to the arm, which stands still until the pad's lvl_start is set.
    if (obj_revive_pad* pad = obj_revive_pad::get()) pad->lvl_start = 1;
  }
}

void obj_dino_revive_controll::on_draw() {
  if (!glass_on) return;
  gfx::DrawStateGuard keep;
  auto draw = [](eng::SpriteId s, double x, double y) {
    if (gfx::sprite_exists(s)) gfx::draw_sprite(s, 0, x, y);
  };
  if (g().cur_stage == 9) {
    draw(spr_stand_, 493, 412);
    draw(spr_egg_, 495, 266);
  }
  draw(spr_monitor_, 918, 70);
  draw(spr_keyboard_, 880, 286);
  const double cx = eng::room_width() / 2.0;
  draw(spr_glass_, cx - 38, glass_draw_y_);
  if (lvl_start) draw(spr_roof_, cx - 39, -33);
}

// ---- robot arm ------------------------------------------------------------------

void obj_robo_hand::on_create() {
  depth = -1;
  sprite_index = loadSprite("game_revive/s5_revive_final.json", "spr_robo_hand");
  image_xscale = -1;
  eng::skel::set_animation(*this, "move_down");
  // The pad lands where the bone ends: the pose holds at the end.
  if (gfx::sprite_is_skeletal(sprite_index)) eng::skel::set_hold(*this, true);
  // Frozen at the start of move_down until on_end_step() sees the pad's lvl_start and sets a
  // speed. Reading the bone now gives bone_map a value before that.
  image_speed = 0;
  read_bone();
}

void obj_robo_hand::read_bone() {
  if (auto p = eng::skel::bone_position(*this, kBone)) bone_map = *p;
}

void obj_robo_hand::on_end_step() {
  read_bone();
  obj_revive_pad* pad = obj_revive_pad::get();
  if (!pad) return;
  if (pad->lvl_start) {
    up.keep();
    image_speed = kArmDownSpeed;
    pad->y = bone_map.y;
  } else if (pad->lvl_end) {
    pad->lock = 1;
    // The pad is set to the bone, but the stylus and its box stand elsewhere and get the same
    // shift instead. If the bone goes from 300 to 290, dy is -10, and pen->y and base_y both lose
    // 10 and keep their offset from the pad.
    const double dy = bone_map.y - pad->y;
    pad->y = bone_map.y;
    if (obj_revive_pen* pen = obj_revive_pen::get()) {
      pen->y += dy;
      pen->base_y += dy;
    }
  }
}

void obj_robo_hand::on_animation_end(const std::string& animation) {
  obj_revive_pad* pad = obj_revive_pad::get();
  if (animation == "move_down") {
    read_bone();
    up.stop();
    // The hold served move_down; left on, it would stop idle at its last frame.
    eng::skel::set_hold(*this, false);
    eng::skel::set_animation(*this, "idle");
    image_speed = 1;
    if (!pad || !pad->lvl_start) return;
    pad->y = bone_map.y;
    pad->lvl_start = 0;
    // Depth -2 against the pad's -3 puts the stylus behind the pad while it slides out;
    // slide_done() brings it to -4, in front. Clearing lvl_start above keeps a second pass from
    // creating another stylus.
    eng::instance_create_depth<obj_revive_pen>(pad->x + kPenFromPad, pad->y, pad->depth + 1);
    if (obj_dino_revive* dino = obj_dino_revive::get()) dino->contour_on = 1;
  } else if (animation == "move_up") {
    up.stop();
    obj_revive_pen* pen = obj_revive_pen::get();
    if (pen) {
      pen->scratch.stop();
      pen->destroy();
    }
    if (pad) pad->destroy();
    destroy();
    eng::instance_create_depth<obj_revive_cover>(-1000, eng::room_height() / 2.0, obj_revive_cover::kDepth);
  }
}

// Called by the stylus when it has come home in its end phase. Setting lvl_end switches
// on_end_step() from lowering to lifting, and the end of move_up removes stylus, pad and arm.
void obj_robo_hand::lift() {
  if (obj_dino_revive_controll* c = obj_dino_revive_controll::get()) c->cancel_hint_alarm();
  if (obj_revive_pad* pad = obj_revive_pad::get()) pad->lvl_end = 1;
  up.play();
  eng::skel::set_animation(*this, "move_up");
  eng::skel::set_hold(*this, true);
  image_speed = kArmUpSpeed;
  // Kept as the last statement, because the direct call destroys the arm.
  if (!gfx::sprite_is_skeletal(sprite_index)) on_animation_end("move_up");  // nothing to wait for
}

// ---- dinosaur ------------------------------------------------------------------

obj_dino_revive* obj_dino_revive::get() { return eng::instance_first<obj_dino_revive>(); }

void obj_dino_revive::on_create() {
  depth = 0;
  const std::string dino = get_name_dino();
  sprite_index = loadSprite("game_revive/" + dino + "/bones.png", "spr_bones");
  spr_contour = loadSprite("game_revive/" + dino + "/contour.png", "spr_contour");
  spr_anim = loadSprite("game_revive/" + dino + "_lab/" + dino + "_lab.json", "spr_anim");
  image_speed = 0;
  // Only a plain picture gets dots. With a missing or skeletal one the grid stays empty, no area
  // event is sent, and the pad counts as clean as soon as the stylus is out of its box.
  if (gfx::sprite_exists(sprite_index) && !gfx::sprite_is_skeletal(sprite_index)) {
    eng::collision::sprite_collision_mask(sprite_index, true, LabDots::kSolidAlpha, true);
    grid.build(sprite_index, x - gfx::sprite_xorigin(sprite_index), y - gfx::sprite_yorigin(sprite_index), kCell);
  }
}

void obj_dino_revive::on_end_step() {
  // The area events, one a frame at the most, in order. An empty grid has
  // no area to report.
  if (grid.dots_count <= 0 || metric_lock >= 3) return;
  static const int kPercentLeft[3] = {70, 40, 10};
  // Cross-multiplied to stay in whole numbers. With 200 dots at the start the events go out at
  // 140, 80 and 20 left; metric_lock picks the next threshold, so a big drop is reported over
  // several frames.
  if (grid.remaining() * 100 > kPercentLeft[metric_lock] * grid.dots_count) return;
  ++metric_lock;
  LevelEvent e;
  e.id = "4_area_cleaned_" + std::to_string(metric_lock);
  e.after_run = slitus_released_count;
  level_event(e);
}

void obj_dino_revive::on_draw() {
  draw_self();
  if (contour_on && gfx::sprite_exists(spr_contour)) gfx::draw_sprite(spr_contour, 0, x, y);
}

void obj_dino_revive::wake() {
  level_event("9_dino_alive");
  x = 470;
  y = 290;
  if (gfx::sprite_exists(spr_anim)) sprite_index = spr_anim;
  image_speed = gfx::sprite_is_skeletal(sprite_index) ? 1 : 0;
  const std::string own = "h" + std::to_string(g().cur_stage) + "_idle_lab";
  snd(snd_exists(own) ? own : kSndLabDinoIdle);
  contour_on = 0;
  // Until this is set, the end of an animation does not leave the room.
  end_round = 1;
  // A placeholder picture has no animation to wait for.
  if (!gfx::sprite_is_skeletal(sprite_index)) alarm[0] = 2 * eng::kFps;
}

void obj_dino_revive::on_animation_end(const std::string& /*animation*/) {
  // left_ keeps a repeated animation end from sending the exit events and starting the room change
  // twice.
  if (!end_round || left_) return;
  left_ = true;
  if (auto* c = obj_dino_revive_controll::get()) c->finish_tutorial();
  level_event("103_exit_success");
  level_event("102_exit");
  room_goto_ext(rm_action_lvl, kSwapSlide, true);
}

}  // namespace game
