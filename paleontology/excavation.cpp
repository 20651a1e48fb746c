/*
 * Runs the round in which stones are broken open for three hidden finds. A tap on a stone creates
 * a pickaxe, whose animation ends drive the blows and then break_open; a stone with a find
 * releases a flying obj_drop, which reports to the controller when it lands. The third landing
 * starts the paleontologist's "end" animation, and the end of that sends kLeave, which changes the
 * room. The stones' lock and mt_enable flags, together with tool_or_find_out, keep the work to one
 * stone at a time.
 */
#include "paleontology/excavation.h"

#include "engine/draw.h"
#include "engine/skeleton.h"
#include "paleontology/common.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/sound/sound.h"
#include "shell/stages/stages.h"

namespace game {

namespace gfx = eng::gfx;

namespace {

constexpr const char* kTutorFlag = "tutor_stones_break";

std::string n(int i) { return std::to_string(i); }

obj_paleontologist* paleontologist() { return eng::instance_first<obj_paleontologist>(); }

void turn(const std::string& role) {
  if (obj_paleontologist* p = paleontologist()) p->play(role);
}

// True from the tap until the pickaxe is gone and any find has landed; taps and hints both wait on
// it.
bool tool_or_find_out() { return eng::instance_exists<obj_pickaxe>() || eng::instance_exists<obj_drop>(); }

}  // namespace

// ---- controller ------------------------------------------------------------------

obj_stones_break_controll* obj_stones_break_controll::get() {
  return eng::instance_first<obj_stones_break_controll>();
}

obj_stones_break_controll::obj_stones_break_controll()
    : round_controller(Params{.tutor_flag = kTutorFlag,
                              .sound_session = false,
                              .hint_alarm = kHintAlarm,
                              .intro_event = kIntroDone,
                              .request_waits_for_act = true}) {}

void obj_stones_break_controll::start_round() {
  cnt = 0;
  const int stage = g().cur_stage;
  auto* man = eng::instance_create_depth<obj_paleontologist>(90, 504, obj_paleontologist::kDepth);
  if (stage == 0) {
    man->sprite_index = loadSprite("chapter/na/stage1/stage_1.json", "spr_paleontologist");
    man->play("start");
  } else if (stage == 5) {
    man->sprite_index = loadSprite("chapter/na/stage6/tric_stage_1.json", "spr_paleontologist");
    man->play("start");
  }

  // Three stones hide finds 1 to 3 and two are empty (0). The shuffle decides which, and
  // find_arrived relies on there being exactly three finds.
  l_item_drop = {1, 2, 3, 0, 0};
  shuffle(l_item_drop);

  for (int i = 1; i <= 5; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    auto* s = eng::instance_create<obj_stone>(arr_stn_x[k], arr_stn_y[k]);
    s->sprite_index = loadSprite("game_stones_break/stones_" + n(i) + ".png", "spr_stones_" + n(i));
    s->spr_end = loadSprite("game_stones_break/broken_stones_" + n(i) + ".png", "spr_broken_stones_" + n(i));
    s->spr_sh = loadSprite("game_stones_break/stones_" + n(i) + "sh.png", "spr_stones_sh_" + n(i));
    s->spr_cont = loadSprite("game_stones_break/stones_" + n(i) + "_cont.png", "spr_stones_" + n(i) + "_cont");
    s->drop = l_item_drop[k];
  }

  // The finds' sprites are loaded under fixed names now because break_open later fetches them from
  // the cache by number alone.
  const std::string dino = get_name_dino();
  for (int f = 1; f <= 3; ++f)
    loadSprite("game_stones_break/" + dino + "/fossil_" + n(f) + ".png", "spr_fossil_" + n(f));

  play_intro(one_of("ph_seek_start_", 2), true);
  // While active is set, the hint acts as the tutorial's demo; demo_tap clears it.
  active = tutorial() ? 1 : 0;
  tap_action = 0;
}

std::string obj_stones_break_controll::hint_line() { return one_of("ph_seek_help_", 2); }

bool obj_stones_break_controll::hint_at_once() { return tutor_flag_now() == 0 && active == 1; }

void obj_stones_break_controll::intro_done() {
  if (active) {
    snd_lfplay("ph_seek_auto_hand");
    arm_hint_alarm_in(kTutorialHintFrames);
  } else {
    arm_hint_alarm();
  }
}

void obj_stones_break_controll::round_user(int ev) {
  // left_ lets the exit run once, so a repeated kLeave neither logs nor changes room again.
  if (ev != kLeave || left_) return;
  left_ = true;
  level_event("102_exit");
  if (tutor_flag_now() == 0) finish_tutorial();
  room_goto_ext(rm_cleaning_finds, kSwapFade, true);
}

bool obj_stones_break_controll::hint_blocked() {
  // After the third find there is nothing left to show.
  if (finished || tool_or_find_out()) return true;
  if (active && !stones_open) {
    // The demo's tap would be lost on a locked stone: wait for the stones.
    arm_hint_alarm_in(kTutorialHintFrames);
    return true;
  }
  return false;
}

// The loop has no break, so the last stone still holding a find is shown. Opened stones have drop
// 0 and are passed over, as are the empty ones.
void obj_stones_break_controll::show_hint() {
  obj_stone* target = nullptr;
  for (obj_stone* s : eng::instances<obj_stone>())
    if (s->drop != 0) target = s;
  if (target) make_tap_help(target->x, target->y, target, active);
}

void obj_stones_break_controll::demo_tap(eng::Instance* target) {
  // Clearing active first makes later hints ordinary ones. The press then goes through the same
  // checks as a player's tap.
  active = 0;
  if (auto* s = dynamic_cast<obj_stone*>(target)) s->on_touch_press(0);
}

// Counts finds on landing, not on breaking: landings 1 and 2 only restart the hint wait, and the
// third closes the round.
void obj_stones_break_controll::find_arrived() {
  arm_hint_alarm();
  ++cnt;
  if (cnt <= 2) return;
  finished = 1;
  cancel_hint_alarm();
  // Empty stones may still be unopened here; locking them all stops new pickaxes during the
  // closing animation.
  for (obj_stone* s : eng::instances<obj_stone>()) s->lock = 1;
  snd_lfplay(one_of("gc_inspiration_", 10));
  level_event("103_exit_success");
  turn("end");
  snd(kSndDigFinish);
}

// ---- paleontologist ------------------------------------------------------------------

void obj_paleontologist::on_create() {
  depth = kDepth;
  snd(kSndPaleontologist);
}

// Tries the role for both characters and sets whichever animation the skeleton has, so callers
// need not know who is in the scene. Without a skeletal sprite or a matching name nothing changes.
void obj_paleontologist::play(const std::string& role) {
  if (!gfx::sprite_is_skeletal(sprite_index)) return;
  for (const char* who : {"girl", "boy"}) {
    const std::string name = std::string("paleontol_") + who + "_" + role;
    if (eng::skel::has_animation(sprite_index, name)) eng::skel::set_animation(*this, name);
  }
}

// Steps the round along by finished animation: "start" unlocks the stones, a turn to either side
// falls back to idle, and "end" leaves the room.
void obj_paleontologist::on_animation_end(const std::string& animation) {
  auto is = [&](const char* role) {
    return animation == std::string("paleontol_girl_") + role || animation == std::string("paleontol_boy_") + role;
  };
  if (is("start")) {
    for (obj_stone* s : eng::instances<obj_stone>()) s->lock = 0;
    if (auto* c = obj_stones_break_controll::get()) c->stones_open = 1;
    play("idle");
  } else if (is("left") || is("right")) {
    play("idle");
  } else if (is("end")) {
    if (auto* c = obj_stones_break_controll::get()) c->user_event(obj_stones_break_controll::kLeave);
  }
}

// ---- stones ------------------------------------------------------------------------------

void obj_stone::on_touch_press(int /*finger*/) {
  // A locked stone ignores the tap before the hint wait is restarted or the tap is counted.
  if (lock || tool_or_find_out()) return;
  obj_stones_break_controll* c = obj_stones_break_controll::get();
  if (c) c->arm_hint_alarm();
  if (mt_enable) {
    // Touch goes off for every stone, this one included; the pickaxe gives it back to the others
    // once this stone breaks.
    for (obj_stone* s : eng::instances<obj_stone>()) s->mt_enable = 0;
    auto* axe = eng::instance_create_depth<obj_pickaxe>(x, y + 20, obj_pickaxe::kDepth);
    axe->tarid = eng::Ref<obj_stone>(this);
  }
  if (c) {
    level_event("4_tap_action_" + n(c->tap_action));
    ++c->tap_action;
  }
  // The lock is not lifted after the tap, so the same stone cannot call a second pickaxe.
  lock = 1;
}

void obj_stone::break_open() {
  broken = 1;
  lock = 1;
  if (drop != 0) {
    auto* d = eng::instance_create_depth<obj_drop>(x, y, obj_drop::kDepth);
    d->sprite_index = cached_sprite("spr_fossil_" + n(drop));
    // A find without a cached sprite still flies with the placeholder, so its landing is counted
    // and the round can end.
    if (!d->sprite_index) d->sprite_index = gfx::sprite_placeholder();
  }
  // Emptied only after the find is created, since drop picks its sprite; from here show_hint no
  // longer chooses this stone.
  drop = 0;
}

void obj_stone::on_draw() {
  if (broken) {
    if (gfx::sprite_exists(spr_end)) gfx::draw_sprite(spr_end, 0, x, y);
    return;
  }
  if (gfx::sprite_exists(spr_sh)) gfx::draw_sprite(spr_sh, 0, x - 10, y);
  if (gfx::sprite_exists(spr_cont)) {
    // Four copies of the contour, each shifted by 5 units, lie under the stone and form a rim
    // around it.
    gfx::draw_sprite(spr_cont, 0, x - 5, y);
    gfx::draw_sprite(spr_cont, 0, x + 5, y);
    gfx::draw_sprite(spr_cont, 0, x, y - 5);
    gfx::draw_sprite(spr_cont, 0, x, y + 5);
  }
  draw_self();
}

// ---- pickaxe ------------------------------------------------------------------------------

void obj_pickaxe::on_create() {
  depth = kDepth;
  sprite_index = loadSprite("game_stones_break/kamni.json", "spr_pickaxe");
  eng::skel::set_animation(*this, "peckaxe_work");
  hit_cnt = 0;
  snd(kSndPickaxe);
  turn("left");
}

void obj_pickaxe::on_animation_end(const std::string& animation) {
  if (animation == "peckaxe_work") {
    snd(kSndPickaxe);
    ++hit_cnt;
    // The first finished swing makes hit_cnt 1 and replays the animation; the second makes it 2
    // and goes on to the break.
    if (hit_cnt < 2) {
      eng::skel::set_animation(*this, "peckaxe_work");
      return;
    }
    eng::skel::set_animation(*this, one_of("break_", 3));
    snd(kSndStoneBreak);
    obj_stone* target = tarid.get();
    // The find appears while the pickaxe still exists, so tool_or_find_out stays true without a
    // gap from the blow to the landing.
    if (target) target->break_open();
    for (obj_stone* s : eng::instances<obj_stone>())
      if (s != target) s->mt_enable = 1;
  } else if (animation.rfind("break_", 0) == 0) {
    // For an empty stone this is the moment when taps on other stones work again.
    destroy();
  }
}

// ---- flying find -----------------------------------------------------------------------

void obj_drop::on_create() {
  depth = kDepth;
  image_xscale = image_yscale = 0.5;
  // The find waits kFps frames at half size before it flies, while the paleontologist turns right.
  alarm[kWaitAlarm] = eng::kFps;
  turn("right");
}

void obj_drop::on_alarm(int a) {
  if (a != kWaitAlarm) return;
  start_arc_flight(*this, obj_stones_break_controll::kCollectX, obj_stones_break_controll::kCollectY);
  snd(kSndFindFly);
}

// Runs at the collecting point, where the arc ends; the find goes away and the controller counts
// it.
void obj_drop::on_path_end() {
  destroy();
  if (auto* c = obj_stones_break_controll::get()) c->find_arrived();
}

}  // namespace game
