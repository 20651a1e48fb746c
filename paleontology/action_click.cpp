/*
 * Runs the digging round from building the scene to leaving for the next room. start_round()
 * creates the character layers, six blocks and the finds; a tap makes a block crumble, and the
 * block's destruction, not the tap, counts towards the finds. Once click_cnt reaches col_cnt,
 * dig_ending() switches the character to its last action, whose end sets the stage end alarm; that
 * alarm raises the progress and then exits. The controller holds the counters, and the other
 * objects look it up and allow for its absence.
 */
#include "paleontology/action_click.h"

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

constexpr const char* kTutorFlag = "tutor_action_click";
std::string n(int i) { return std::to_string(i); }

struct FindPlace {
  double x, y;
};
constexpr FindPlace kFinds2[] = {{160, 500}, {380, 390}, {620, 390}, {846, 512}};
constexpr FindPlace kFinds7[] = {{230, 500}, {740, 500}};

// Stage 2: the find under a block, -1 for none.
int find_under(int block) {
  switch (block) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 6: return 3;
    default: return -1;
  }
}

// cur_stage counts from 0 while the folders count from 1: stage 2 reads "chapter/na/stage3/".
std::string stage_folder() { return "chapter/na/stage" + n(g().cur_stage + 1) + "/"; }

}  // namespace

// ---- controller ------------------------------------------------------------------

obj_action_click_controll* obj_action_click_controll::get() {
  return eng::instance_first<obj_action_click_controll>();
}

obj_action_click_controll::obj_action_click_controll()
    : round_controller(Params{.tutor_flag = kTutorFlag,
                              .hint_alarm = kHintAlarm,
                              .intro_event = kIntroDone,
                              .request_waits_for_act = true}) {}

void obj_action_click_controll::start_round() {
  // Comes first because it prepares the sound queue that play_first_queued() reads below.
  anim_arr = open_scene("!!action_lvl_click");
  const int stage = g().cur_stage;
  active = tutorial() ? 1 : 0;
  make_scene_layers<obj_action_clic_anim>(anim_arr);
  play_first_queued();

  const double cx = eng::room_width() / 2.0, cy = eng::room_height() / 2.0;

  click_cnt = 0;
  click_obj = 6;
  col_cnt = 0;
  const std::string dino = get_name_dino();
  const std::string folder = stage_folder();
  for (int i = 1; i <= click_obj; ++i) {
    auto* b = eng::instance_create_depth<obj_action_click>(cx, cy, obj_action_click::kDepth);
    b->numb = i;
    b->sprite_index = loadSprite(folder + dino + "_stage_" + n(stage + 1) + "_click_" + n(i) + ".json",
                                 "spr_action_click_" + n(i));
    eng::skel::set_animation(*b, "blok_" + n(i));
    sd("created #" + n(i));
  }

  auto make_find = [&](int numb, double x, double y, int k) {
    auto* f = eng::instance_create_depth<obj_action_click_collectable>(x, y, obj_action_click_collectable::kDepth);
    f->numb = numb;
    f->sprite_index = loadSprite(folder + "coll_" + n(k) + ".png", "spr_action_click_coll_" + n(numb));
    f->spr_contour = loadSprite(folder + "coll_cont_" + n(k) + ".png", "spr_action_click_coll_cont_" + n(numb));
  };
  if (stage == 2) {
    std::vector<int> order = {0, 1, 2, 3};
    shuffle(order);
    // The shuffle changes only which picture lies at a place. With order {2, 0, 3, 1}, find 0
    // still lies at (160, 500) but shows coll_2, so the fixed pairing in find_under() holds.
    for (int i = 0; i < 4; ++i) make_find(i, kFinds2[i].x, kFinds2[i].y, order[static_cast<size_t>(i)]);
    col_cnt = 4;
  } else if (stage == 7) {
    for (int i = 0; i < 2; ++i) make_find(i, kFinds7[i].x, kFinds7[i].y, i);
    col_cnt = 2;
  }

  if (active) {
    play_intro("ph_digger_start", true);
  } else {
    play_intro(story_line(), false);
    // Only the normal round arms the hint here; in the tutorial intro_done() does it.
    arm_hint_alarm();
  }
  metric_click_cnt = 0;
  hint_shown = 0;
}

std::string obj_action_click_controll::hint_line() { return one_of("ph_digger_help_", 2); }

void obj_action_click_controll::intro_done() {
  snd_lfplay("ph_digger_auto_hand");
  arm_hint_alarm_in(1);
}

void obj_action_click_controll::round_alarm(int a) {
  if (a != kStageEndAlarm) return;
  raise_stage_progress();
  user_event(kExit);
}

void obj_action_click_controll::round_user(int ev) {
  if (ev == kExit) exit();
}

void obj_action_click_controll::show_hint() {
  // The tutorial's demonstration is not a hint: a first tap after it is still reported as
  // "before_hint" unless a later hint has shown.
  if (active != 1) hint_shown = 1;
  // The second of the blocks left; the last one when only one is left.
  const std::vector<obj_action_click*> blocks = eng::instances<obj_action_click>();
  obj_action_click* target = blocks.size() >= 2 ? blocks[1] : blocks.empty() ? nullptr : blocks[0];
  if (!target) return;
  const eng::Vec2 at = target->box_centre();
  make_tap_help(at.x, at.y, target, active);
}

void obj_action_click_controll::demo_tap(eng::Instance* target) {
  // Must be cleared before the tap, since tap() refuses everything while active is 1, even a
  // performed tap.
  active = 0;
  if (auto* b = dynamic_cast<obj_action_click*>(target)) b->tap(true);
}

void obj_action_click_controll::dig_ending(const std::string& sound) {
  // Several finds can land after the last find block has gone, and each landing calls this again;
  // the flag lets only the first through.
  if (ended) return;
  ended = 1;
  cancel_hint_alarm();
  for (obj_action_click* b : eng::instances<obj_action_click>()) {
    b->mt_enable = 0;
    b->crumble();
  }
  for (obj_action_clic_anim* layer : eng::instances<obj_action_clic_anim>()) {
    snd(sound, 0, 10, 1);
    layer->mt_enable = 0;
    sd("***endround");
    level_event("103_exit_success");
    if (!layer->playing("action_3")) {
      layer->play("action_3");
      snd_lfplay(one_of("gc_inspiration_", 10));
    }
    // Equal numbers make the end of "action_3" count as the last action in the layer's
    // on_animation_end(), which then ends the round instead of going back to idle.
    layer->cnn = 3;
    layer->anim_kill = 3;
  }
}

void obj_action_click_controll::exit() {
  // Keeps a repeated kExit event from finishing the tutorial and changing room twice.
  if (exited_) return;
  exited_ = true;
  finish_tutorial();
  level_event("102_exit");
  room_goto_ext(rm_wash, kSwapSlide, true);
}

// ---- character layer --------------------------------------------------------------

void obj_action_clic_anim::to_idle() {
  play("idle_1");
  if (!idle_sound_started_) {
    idle_sound_started_ = true;
    loop_next_queued();
  }
}

// While cnn is neither 2 nor 3, the end of "action_2" matches nothing here: the digging pose is
// left through obj_action_click::on_destroy(), when the block has gone.
void obj_action_clic_anim::on_animation_end(const std::string& animation) {
  if (animation == "action_" + n(cnn)) {
    if (cnn < anim_kill) {
      to_idle();
      return;
    }
    sd("!!end_round");
    obj_action_click_controll* c = obj_action_click_controll::get();
    if (c) c->cancel_hint_alarm();
    // With several layers, only one with snd_control starts the stage end, though each destroys
    // itself.
    if (c && snd_control) c->alarm[obj_action_click_controll::kStageEndAlarm] = 1;
    destroy();
  } else if (animation == "idle_" + n(cnn)) {
    // Blocks are created with mt_enable 0 and get it set here, so they wait until the character
    // has finished an idle cycle.
    for (obj_action_click* b : eng::instances<obj_action_click>()) b->mt_enable = 1;
  }
}

// ---- blocks ------------------------------------------------------------------------

void obj_action_click::on_create() {
  depth = kDepth;
  image_speed = 0;  // frozen until tapped
  mt_enable = 0;
}

void obj_action_click::on_touch_press(int /*finger*/) { tap(false); }

void obj_action_click::tap(bool performed) {
  obj_action_click_controll* c = obj_action_click_controll::get();
  if (!c) return;
  if (!performed && in_pause_box(mt_mouse_x, mt_mouse_y)) return;
  // During the tutorial the player's own taps are ignored until the hint hand has made its tap
  // through demo_tap().
  if (c->active == 1) return;
  ++c->metric_click_cnt;
  if (c->metric_click_cnt == 1) level_event("2_first_tap", c->hint_shown ? "after_hint" : "before_hint");
  level_event("4_tap_action_" + n(c->metric_click_cnt));
  // Each accepted tap restarts the wait for a hint; after the ending none may come back.
  if (!c->ended) c->arm_hint_alarm();
  remove_tap_helps();
  g().help_destr = 1;
  crumble();
  for (obj_action_clic_anim* layer : eng::instances<obj_action_clic_anim>()) {
    snd(kSndDig, 0, 10, 1);
    // Once the ending runs, "action_3" must not be replaced: its end is what leads out of the
    // level.
    if (!c->ended) layer->play("action_2");
  }
  sd("!!clicked #" + n(numb));
  mt_enable = 0;
}

void obj_action_click::crumble() {
  // A block already crumbling goes on where it is.
  if (image_speed != 0) return;
  // image_speed doubles as the state: 0 is untouched, anything else is crumbling. Restarting the
  // animation on a second call would delay the block's destruction.
  eng::skel::set_animation(*this, "blok_" + n(numb));
  image_speed = kCrumbleSpeed;
}

void obj_action_click::on_animation_end(const std::string& animation) {
  // The speed test keeps an untouched, frozen block from being destroyed by an animation end.
  if (animation == "blok_" + n(numb) && image_speed != 0) destroy();
}

void obj_action_click::on_destroy() {
  // Layers already in "action_3" are left alone, so blocks cleared by dig_ending() do not break
  // off the ending.
  for (obj_action_clic_anim* layer : eng::instances<obj_action_clic_anim>())
    if (layer->playing("action_2")) layer->to_idle();
  obj_action_click_controll* c = obj_action_click_controll::get();
  if (!c) return;
  const int stage = g().cur_stage;
  if (stage == 2) {
    const int f = find_under(numb);
    // Blocks 3 and 5 hide nothing at stage 2 and so do not count.
    if (f < 0) return;
    ++c->click_cnt;
    for (obj_action_click_collectable* find : eng::instances<obj_action_click_collectable>())
      if (find->numb == f) find->user_event(obj_action_click_collectable::kFly);
  } else if (stage == 7 && (numb == 2 || numb == 5)) {
    ++c->click_cnt;
    sd("found!");
    sd(c->click_cnt);
    sd(c->col_cnt);
    // No flight follows at stage 7, so the second of blocks 2 and 5 to go starts the ending from
    // here, while the other blocks may still stand.
    if (c->click_cnt >= c->col_cnt) c->dig_ending(kSndDigEnd7);
  }
}

eng::Vec2 obj_action_click::box_centre() const {
  const eng::Rect r = eng::skel::pose_box(*this);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// ---- finds --------------------------------------------------------------------------

void obj_action_click_collectable::on_user(int ev) {
  if (ev != kFly) return;
  // One step apart from the blocks' depth, so a flying find no longer shares their layer.
  depth = kDepth - 1;
  // The slots are 50 apart: find 0 flies to x 156, find 3 to x 306.
  start_arc_flight(*this, 156 + 50.0 * numb, 295);
}

void obj_action_click_collectable::on_path_end() {
  obj_action_click_controll* c = obj_action_click_controll::get();
  // click_cnt rises when a block is destroyed, before its find lands. The ending thus starts with
  // the first landing after the fourth find block has gone, whichever find that is.
  if (c && c->click_cnt >= c->col_cnt) c->dig_ending(kSndDigEnd2);
}

void obj_action_click_collectable::on_draw() {
  const bool stage7 = g().cur_stage == 7;
  // The contour lies under the find at stage 2, but over it and 22 lower at stage 7.
  if (!stage7 && gfx::sprite_exists(spr_contour)) gfx::draw_sprite(spr_contour, 0, x, y);
  draw_self();
  if (stage7 && gfx::sprite_exists(spr_contour)) gfx::draw_sprite(spr_contour, 0, x, y + 22);
}

}  // namespace game
