/*
 * Runs a two-phase cleaning round in which the controller, one tool and three finds drive each
 * other. The tool's step finds the find beneath it and sets flags on it; the find's own step then
 * grows its reveal mask and reports to the controller when done. The third report raises the phase
 * and sends the tool off to change or to leave, and the end of that travel starts what follows. A
 * find is worked on only while its stage, the tool's stage and game_phase agree, so the three must
 * advance in step.
 */
#include "paleontology/cleaning.h"

#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/collision.h"
#include "engine/draw.h"
#include "engine/skeleton.h"
#include "paleontology/action_scenes.h"
#include "paleontology/common.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/drag/obj_help_drag.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/stages/stages.h"

namespace game {

namespace gfx = eng::gfx;

namespace {

std::string n(int i) { return std::to_string(i); }

obj_cleaning_finds_controll* ctl() { return obj_cleaning_finds_controll::get(); }

// The controller sits beneath the finds it draws the shadows of.
constexpr double kControllerDepth = 1;

}  // namespace

// ---- controller ------------------------------------------------------------------

obj_cleaning_finds_controll* obj_cleaning_finds_controll::get() {
  return eng::instance_first<obj_cleaning_finds_controll>();
}

obj_cleaning_finds_controll::obj_cleaning_finds_controll()
    : round_controller(Params{.tutor_flag = kTutorFlag,
                              .sound_session = false,
                              .hint_alarm = kHintAlarm,
                              .intro_event = kLineDone,
                              .request_waits_for_act = true}) {}

obj_tool* obj_cleaning_finds_controll::tool() const { return tool_.get(); }

std::array<obj_fossil*, 3> obj_cleaning_finds_controll::finds() const {
  return {finds_[0].get(), finds_[1].get(), finds_[2].get()};
}

void obj_cleaning_finds_controll::start_round() {
  depth = kControllerDepth;
  const std::string dir = "game_cleaning_finds/" + get_name_dino() + "/";
  for (int i = 0; i < 3; ++i)
    spr[static_cast<size_t>(i)] = loadSprite(dir + "fossile_shadow_" + n(i) + ".png", "spr_fos_shd_" + n(i));
  std::array<std::array<eng::SpriteId, 3>, 3> pics{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      pics[static_cast<size_t>(i)][static_cast<size_t>(j)] =
          loadSprite(dir + "fossile_" + n(i) + "_" + n(j) + ".png", "spr_fossile_" + n(i) + "_" + n(j));

  game_phase = 0;
  cnt = 0;
  helper_off = 0;
  for (size_t i = 0; i < 3; ++i) {
    auto* f = eng::instance_create<obj_fossil>(arr_x[i], arr_y[i]);
    f->setup(static_cast<int>(i), pics[i][0], pics[i][1], pics[i][2]);
    finds_[i] = eng::Ref<obj_fossil>(f);
  }
  // Made after the finds, on the same depth, so it is drawn over them.
  tool_ = eng::Ref<obj_tool>(eng::instance_create<obj_tool>(obj_tool::kHomeX, obj_tool::kHomeY));

  // Set before the intro line: a line that cannot be played calls back at once.
  active = mode = tutorial() ? 1 : 0;
  // While the demo is still to come the child cannot take the tool; the end of a later travel is
  // one place that switches its touch back on.
  if (active) tool_->mt_enable = 0;
  start_brush = start_wash = 0;
  play_intro(one_of("ph_art_wash_start_", 2), true);
}

void obj_cleaning_finds_controll::on_draw() {
  for (size_t i = 0; i < 3; ++i)
    if (gfx::sprite_exists(spr[i])) gfx::draw_sprite(spr[i], 0, shd_x[i], shd_y[i]);
}

std::string obj_cleaning_finds_controll::hint_line() {
  return game_phase == 0 ? one_of("ph_art_wash_help_", 2) : one_of("gc_wash_pul_help_", 2);
}

bool obj_cleaning_finds_controll::hint_alarm_waits() {
  // A held or changing tool re-arms the alarm itself when it is let go or
  // comes back.
  const obj_tool* t = tool();
  return game_phase > 1 || (t && (t->pick || t->skin_change));
}

// Asking changes the answer: the first request of the demo clears active, so a second one gets
// false. The mode stays 1 for show_hint to use.
bool obj_cleaning_finds_controll::hint_at_once() {
  if (tutor_flag_now() != 0 || active != 1) return false;
  active = 0;
  return true;
}

bool obj_cleaning_finds_controll::hint_blocked() {
  // No tool counts as an idle one: the request goes on, but no hand is made.
  const obj_tool* t = tool();
  return game_phase > 1 || (t && (t->pick || t->skin_change));
}

// The demo aims only at find 2. An ordinary hint takes the last find still at this phase's stage:
// with finds 0 and 2 brushed in phase 0, that is find 1.
void obj_cleaning_finds_controll::show_hint() {
  const auto f = finds();
  obj_fossil* target = nullptr;
  if (mode == 1) {
    if (f[2] && f[2]->stage == game_phase) target = f[2];
  } else {
    for (obj_fossil* x : f)
      if (x && x->stage == game_phase) target = x;
  }
  if (obj_tool* t = tool(); t && target) {
    t->mt_enable = 0;
    help_drag(t->x, t->y, target->x, target->y, mode, t);
  }
  // Cleared even when no hand was made, so later hints only show the way unless intro_done asks
  // for another demo.
  mode = 0;
}

// Runs once per phase: after the brushing intro, after the spraying intro, and when the tool has
// left in phase 2. In that last case the closing line's callback, kRoundEnd, leads to end_round.
void obj_cleaning_finds_controll::intro_done() {
  switch (game_phase) {
    // A pending demo gets its hand after one frame instead of the usual hint delay.
    case 0:
      snd_lfplay("ph_art_wash_auto_hand");
      arm_hint_alarm_in(active ? 1 : hint_frames());
      break;
    case 1:
      snd_lfplay("gc_wash_pul_auto_hand");
      if (tutor_flag_now() == 0) {
        mode = 1;
        arm_hint_alarm_in(1);
        if (obj_tool* t = tool()) t->busy = 0;
      }
      break;
    default:
      snd_lfplay(one_of("ph_art_wash_end_", 2), id(), kRoundEnd);
      break;
  }
}

void obj_cleaning_finds_controll::round_user(int ev) {
  if (ev == kNextPhase) next_phase();
  else if (ev == kRoundEnd) end_round();
}

// Relies on each find reporting once per phase. The finds ensure this by setting lock and their
// new stage before they call.
void obj_cleaning_finds_controll::find_done() {
  ++cnt;
  if (cnt != 3) return;
  if (game_phase == 0) {
    level_event("3_finish_brush");
  } else {
    level_event("6_finish_water");
    level_event("103_exit_success");
    cancel_hint_alarm();
  }
  user_event(kNextPhase);
}

void obj_cleaning_finds_controll::next_phase() {
  // The count starts again from zero because the same three finds are counted once more in the
  // spraying phase.
  cnt = 0;
  ++game_phase;
  if (game_phase == 1) snd_lfplay(one_of("gc_wash_pul_start_", 2), id(), kLineDone);
  if (obj_tool* t = tool()) {
    // Must be set before release(), whose travel event reads it to choose between sliding out and
    // going home. game_phase is already raised too, so after the last find release() does not arm
    // the hint alarm.
    t->skin_change = 1;
    t->tarid.reset();
    // The tool's own stage goes up only at the end of its travel, so 1 here means that the spray
    // has just finished the third find.
    if (t->stage == 1) snd_lfplay(one_of("gc_inspiration_", 10));
    t->release();
  }
}

void obj_cleaning_finds_controll::end_round() {
  if (ended) return;
  ended = 1;
  Globals& G = g();
  // With 10 stages, stage 8 passes this test (8 < 9) and takes the ordinary step up; stage 9 is
  // the last, so "last_na" returns to 0 and the progress is set to 10.
  if (G.cur_stage < get_stages_cnt(G.cur_chapter) - 1) {
    raise_stage_progress();
  } else {
    G.setting["last_na"] = 0;
    set_setting();
    set_progress(G.cur_chapter, G.cur_stage + 1);
  }
  finish_tutorial();
  level_event("102_exit");
  eng::instance_create<obj_win_end>(eng::room_width() / 2.0, eng::room_height() / 2.0);
}

// ---- tool ------------------------------------------------------------------------------

void obj_tool::on_create() {
  spr_brush = loadSprite("game_cleaning_finds/brush.png", "spr_brush");
  spr_brush_shadow = loadSprite("game_cleaning_finds/brush_shadow.png", "spr_brush_shadow");
  spr_sprey = loadSprite("game_cleaning_finds/sprey.png", "spr_sprey");
  spr_sprey_shadow = loadSprite("game_cleaning_finds/sprey_shadow.png", "spr_sprey_shadow");
  spr_trigger = loadSprite("game_cleaning_finds/kurok.png", "spr_sprey_trigger");
  skel = loadSprite("game_cleaning_finds/cleaning_finds2.json", "cleaning_finds2");
  // Where the tip sits in the rest pose (what the hands aim with).
  if (gfx::sprite_is_skeletal(skel)) {
    // The skeleton is put on only long enough to measure the tip; show_plain below takes it off
    // again. find_under needs tip_offset even while the plain picture shows.
    sprite_index = skel;
    if (auto p = eng::skel::bone_position(*this, kTipBone)) tip_offset = {p->x - x, p->y - y};
  }
  show_plain();
}

void obj_tool::show_plain() {
  sprite_index = plain();
  mask_index = plain();
  skeleton_on = 0;
}

void obj_tool::show_skeleton(const char* animation) {
  // The mask stays the plain picture while the skeleton animates, so the animation does not change
  // what the tool overlaps.
  mask_index = plain();
  if (!gfx::sprite_is_skeletal(skel)) return;
  sprite_index = skel;
  eng::skel::set_animation(*this, animation);
  skeleton_on = 1;
}

void obj_tool::stop_loop() {
  if (loop_) eng::audio::stop(loop_);
  // Zeroing the reference makes repeated calls harmless: release, on_destroy and on_room_end can
  // all come here for the same loop.
  loop_ = 0;
}

obj_fossil* obj_tool::find_under(bool unlocked_brushed_only) {
  auto* c = ctl();
  if (!c) return nullptr;
  // Where the tool works: the brush tip, or where the spray's disc starts.
  const eng::Vec2 at = stage == 0 ? eng::Vec2{x + tip_offset.x, y + tip_offset.y}
                                  : eng::Vec2{x + kSprayGrab - kDiscShift, y};
  // The pick is made with the tool's plain picture, whatever it shows.
  const eng::SpriteId shown_mask = mask_index;
  mask_index = plain();
  obj_fossil* best = nullptr;
  double best_d = 0;
  for (obj_fossil* f : c->finds()) {
    // The restricted search serves press and release, which only pause or resume washing and so
    // must pass over dirty, locked and washed finds.
    if (!f || (unlocked_brushed_only && (f->lock || f->stage != 1))) continue;
    if (!eng::collision::overlap(*this, *f, true)) continue;
    const double d = std::hypot(f->x - at.x, f->y - at.y);
    // The comparison is strict, so of two finds at equal distance the one with the lower number is
    // kept.
    if (!best || d < best_d) best = f, best_d = d;
  }
  mask_index = shown_mask;
  return best;
}

void obj_tool::on_step() {
  // The hint hand takes the tool's mask away while it carries it.
  mask_index = plain();
  // Target and tip are read before drag_step moves the tool, so contact() below works with the
  // position the tool had at the start of the step.
  tarid = eng::Ref<obj_fossil>(find_under());
  if (skeleton_on)
    if (auto p = eng::skel::bone_position(*this, kTipBone)) {
      bone_map = *p;
      has_tip = 1;
    }

  drag_step();
  // The drag step can end with the tool destroyed, and nothing below may touch it then.
  if (destroyed()) return;

  const eng::Rect b = eng::collision::bbox(*this);
  const double limit = eng::room_height() + kHangBelow;
  // Pushes the tool up by just the excess. In a room 600 high the limit is 790, so a box bottom at
  // 800 moves it up by 10.
  if (b.bottom > limit) y -= b.bottom - limit;

  if (stage == 0) {
    // The rectangle governs the brush's animation and sound. The loop is started again here if it
    // has run out while the brush is still working.
    const bool working = x >= kWorkLeft && x <= kWorkRight && y >= kWorkTop && y <= kWorkBottom;
    if (pick && working) {
      if (!skeleton_on) show_skeleton("brush");
      if (!loop_ || !eng::audio::is_playing(loop_)) loop_ = snd(kBrushLoop, 1, 10, 0);
    } else {
      if (skeleton_on) show_plain();
      stop_loop();
    }
  }
  if (pick) contact();
}

void obj_tool::contact() {
  obj_fossil* f = tarid.get();
  // A find that is locked or at another stage is ignored, so a brushed find stays untouched until
  // the spray arrives.
  if (!f || f->lock || f->stage != stage) return;
  if (auto* c = ctl()) {
    // start_brush and start_wash let each start event be logged only on the first contact of its
    // phase.
    if (c->game_phase == 0 && !c->start_brush) {
      c->start_brush = 1;
      level_event("2_start_brush");
    } else if (c->game_phase == 1 && !c->start_wash) {
      c->start_wash = 1;
      level_event("5_start_water");
    }
  }
  if (f->stage == 0) {
    // Stays set after the brush leaves: from the first contact on, brush_step runs every step
    // until the find is brushed.
    f->cleaning = 1;
  } else if (f->stage == 1) {
    f->washing = 1;
    f->wash_check = 1;
    const eng::Vec2 tl = f->top_left(2);
    // The disc centre follows the finger in the washed picture's own coordinates: with the finger
    // at x = 700 and the picture's left edge at 600, mask_x is 700 - 50 - 600 = 50.
    f->mask_x = mt_mouse_x - kDiscShift - tl.x;
    f->mask_y = mt_mouse_y - tl.y;
  }
}

void obj_tool::on_touch_press(int /*finger*/) { press(); }
void obj_tool::on_touch_release(int /*finger*/) { release(); }

void obj_tool::press() {
  // On its way out to change it is not to be taken (a hint hand's end may
  // have switched its touch back on).
  if (skin_change || stage > 1) return;
  // Ends any glide first, so that the path and the drag do not both move the tool.
  if (path_running()) path_end();
  drag_press();
  if (auto* c = ctl()) {
    c->cancel_hint_alarm();
    c->helper_off = 1;
  }
  if (stage == 1) md_x -= kSprayGrab;
  pick = 1;
  show_skeleton(stage == 0 ? "brush" : "spray");
  stop_loop();
  loop_ = snd(stage == 0 ? kBrushLoop : kSprayLoop, 1, 10, 0);
  // Lets a disc that an earlier release froze over this find grow again from the size it had.
  if (obj_fossil* f = find_under(true)) f->wash_stop = 0;
}

void obj_tool::release() {
  drag_release();
  pick = 0;
  show_plain();
  stop_loop();
  if (obj_fossil* f = find_under(true)) {
    // Both flags are needed. wash_stop alone freezes the disc, but with wash_check still 1 the
    // next wash_step would take the halted disc for a finished one.
    f->wash_stop = 1;
    f->wash_check = 0;
  }
  user_event(kTravel);
  if (destroyed()) return;
  if (auto* c = ctl(); c && c->game_phase < 2) c->arm_hint_alarm();
}

void obj_tool::on_user(int ev) {
  if (ev != kTravel) return;
  // The way out ends at x = 950 + 500 = 1450; from home that is 500 units at 20 a frame, or 25
  // frames.
  if (skin_change) {
    mt_enable = 0;
    glide_to(xstart + kChangeShift, ystart, kSpeed);
    return;
  }
  // Within 5 units of home the tool stays touchable, since there is hardly any way to go.
  if (std::hypot(x - xstart, y - ystart) > 5) mt_enable = 0;
  glide_to(xstart, ystart, kSpeed);
}

// Serves both ends of the change: out at the turning point it swaps the tool and sends it home,
// and back home it only restores touch and the hint alarm.
void obj_tool::on_path_end() {
  mt_enable = 1;
  auto* c = ctl();
  if (c && c->game_phase < 2) {
    c->arm_hint_alarm();
    if (skin_change) level_event("4_water_appeared");
  }
  if (skin_change) {
    ++stage;
    // Cleared before the travel event, which would otherwise send the tool outward again instead
    // of home.
    skin_change = 0;
    show_plain();
    user_event(kTravel);
  }
  // After the last phase the tool does not come back. The controller was fetched before destroy(),
  // and its event starts the closing line.
  if (c && c->game_phase > 1) {
    c->cancel_hint_alarm();
    destroy();
    c->user_event(obj_cleaning_finds_controll::kLineDone);
  }
}

void obj_tool::on_draw() {
  // The shadow shows only while the tool lies free or glides, and is drawn first so that the tool
  // covers it.
  if (!pick) {
    const eng::SpriteId shadow = stage == 0 ? spr_brush_shadow : spr_sprey_shadow;
    if (gfx::sprite_exists(shadow)) gfx::draw_sprite(shadow, 0, x - 20, y + 20);
  }
  draw_self();
  if (stage >= 1 && !pick && gfx::sprite_exists(spr_trigger)) gfx::draw_sprite(spr_trigger, 0, x - 40, y - 70);
}

void obj_tool::on_destroy() { stop_loop(); }
void obj_tool::on_room_end() { stop_loop(); }

// ---- finds ------------------------------------------------------------------------------

eng::Vec2 obj_fossil::top_left(int picture) const {
  const eng::SpriteId s = pics[static_cast<size_t>(std::clamp(picture, 0, 2))];
  // An empty picture falls back on the current sprite, so the corner can still be worked out.
  return sprite_top_left(s ? s : sprite_index, x, y);
}

void obj_fossil::setup(int number, eng::SpriteId dirty, eng::SpriteId brushed, eng::SpriteId washed) {
  fossil_numb = number;
  pics = {dirty, brushed, washed};
  sprite_index = dirty;
  // The collision shape and the grid come from the dirty picture.
  eng::collision::sprite_collision_mask(dirty, true, LabDots::kSolidAlpha, true);
  // Fixed to the dirty picture for good, so the find's touch area does not change when
  // sprite_index moves on to the brushed and washed pictures.
  mask_index = dirty;
  const eng::Vec2 tl = top_left(0);
  grid.build(dirty, tl.x, tl.y, kCell);
  ensure_mask(mask_surf, kMaskSize, kMaskSize);
}

void obj_fossil::on_step() {
  obj_cleaning_finds_controll* c = ctl();
  if (!c || lock) return;
  if (c->game_phase == 0 && stage == 0 && cleaning) brush_step(*c);
  else if (c->game_phase == 1 && stage == 1 && washing) wash_step(*c);
}

// Keeps two records of the same strokes: the dot grid, which decides when the find is done, and
// the mask surface, which decides what is seen.
void obj_fossil::brush_step(obj_cleaning_finds_controll& c) {
  ensure_mask(mask_surf, kMaskSize, kMaskSize);
  if (const obj_tool* t = c.tool(); t && t->has_tip) {
    const eng::Vec2 tip = t->bone_map;
    grid.erase_near(tip.x, tip.y, kBrushRadius);
    // The stamp goes where the tip is over the picture drawn through the mask.
    const eng::Vec2 tl = top_left(1);
    gfx::DrawStateGuard keep;
    gfx::surface_set_target(mask_surf);
    gfx::blend_mode(eng::gfx::Blend::normal);
    gfx::set_color(eng::kWhite);
    gfx::set_alpha(1);
    gfx::draw_sprite(circle_mask_sprite(), 0, tip.x - tl.x, tip.y - tl.y);
    gfx::surface_reset_target();
  }
  // A grid left empty by its picture counts as brushed at the first touch.
  if (grid.remaining() >= kBrushedShare * grid.dots_count && grid.dots_count > 0) return;
  // The flash adds white over the whole mask for 30 steps, one per call, and the next call
  // finishes the find. It goes on even if the brush is lifted, because cleaning stays set.
  if (timer < kFlashFrames) {
    gfx::DrawStateGuard keep;
    gfx::surface_set_target(mask_surf);
    gfx::blend_mode(eng::gfx::Blend::add);
    gfx::set_color(eng::kWhite);
    gfx::set_alpha(kFlashAlpha);
    gfx::draw_rectangle(0, 0, kMaskSize, kMaskSize, false);
    gfx::surface_reset_target();
    ++timer;
    return;
  }
  // lock and stage change before find_done because the third report can release the tool at once,
  // and release() looks for unlocked brushed finds to halt. The lock keeps this one out of that
  // search.
  lock = 1;
  stage = 1;
  sprite_index = pics[1];
  alarm[kUnlockAlarm] = eng::kFps;
  c.find_done();
}

void obj_fossil::wash_step(obj_cleaning_finds_controll& c) {
  ensure_mask(mask_surf, kMaskSize, kMaskSize);
  if (circle_size > 0) {
    const double inner = std::clamp(circle_size - 20, 0.0, 200.0);
    gfx::DrawStateGuard keep;
    gfx::surface_set_target(mask_surf);
    gfx::blend_mode(eng::gfx::Blend::normal);
    gfx::set_color(eng::kWhite);
    double a = 0.05;
    // Draws a soft rim 20 wide: at size 100 the radii run from 100 to 81 while the opacity climbs
    // from 0.05 to 1. The mask keeps what earlier, smaller discs painted further in.
    for (double r = circle_size; r > inner; r -= 1, a += 0.05) {
      gfx::set_alpha(std::min(1.0, a));
      gfx::draw_circle(mask_x, mask_y, r, false);
    }
    gfx::surface_reset_target();
  }
  // The disc grows by 4 a step, reaching 220 after 55 steps; the step after that finishes the
  // find, provided wash_check is set.
  if (circle_size < kDiscMax && !wash_stop) {
    circle_size += kDiscGrowth;
  } else if (wash_check) {
    lock = 1;
    wash_stop = 1;
    wash_check = 0;
    stage = 2;
    sprite_index = pics[2];
    c.find_done();
  }
}

void obj_fossil::on_alarm(int a) {
  if (a != kUnlockAlarm) return;
  // Wipes the brushing strokes before the lock opens. Left in the mask, they would show the washed
  // picture through as soon as the spraying phase began.
  clear_reveal();
  lock = 0;
}

void obj_fossil::on_user(int ev) {
  if (ev == kClearMask) clear_reveal();
}

void obj_fossil::clear_reveal() {
  if (!ensure_mask(mask_surf, kMaskSize, kMaskSize)) clear_mask(mask_surf);
  circle_size = 0;
}

void obj_fossil::on_draw() {
  draw_self();
  obj_cleaning_finds_controll* c = ctl();
  // A locked find needs no mask, as sprite_index already holds its next picture whole.
  if (lock || !c) return;
  if (c->game_phase == 0 && stage == 0) draw_screen_through_mask(pics[1], x, y, 1, mask_surf);
  else if (c->game_phase == 1 && stage == 1) draw_screen_through_mask(pics[2], x, y, 1, mask_surf);
}

void obj_fossil::on_room_end() {
  // A room held under the pause keeps its masks.
  if (!room_kept_for_pause()) free_mask();
}

void obj_fossil::on_destroy() { free_mask(); }

void obj_fossil::free_mask() {
  if (gfx::surface_exists(mask_surf)) gfx::surface_free(mask_surf);
  // The handle is reset so that a second call, from on_destroy after on_room_end, finds nothing to
  // free.
  mask_surf = {};
}

// ---- the stamp ----------------------------------------------------------------------------

eng::SpriteId circle_mask_sprite() {
  static eng::SpriteId s{};
  if (!gfx::sprite_exists(s)) {
    s = gfx::sprite_load("builtin/spr_circle_mask.png");
    // A failed load leaves s empty, so the placeholder is not kept and the next call tries the
    // file again.
    if (!s) return gfx::sprite_placeholder();
    // With the origin in the middle, brush_step can draw the stamp right at the tip position and
    // have it centred there.
    gfx::sprite_set_origin(s, gfx::sprite_width(s) / 2.0, gfx::sprite_height(s) / 2.0);
  }
  return s;
}

}  // namespace game
