/*
 * Plays a story scene in which each tap moves the character on by one action, and supplies the
 * scene helpers that the digging level also uses. Layers alternate between "action_N" and
 * "idle_N", with cnn as N, until cnn reaches anim_kill. An ordinary stage then goes through the
 * stage end alarm to the next room. A facts stage first shows a picture window and waits for the
 * closing line, whose end event sets the same alarm. Progress is raised before the exit on both
 * ways.
 */
#include "paleontology/action_scenes.h"

#include "engine/platform.h"
#include "engine/skeleton.h"
#include "paleontology/common.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/stages/stages.h"
#include "shell/startup/settings.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg.h"

namespace game {

namespace {
constexpr const char* kTutorFlag = "tutor_action";
std::string n(int i) { return std::to_string(i); }
}  // namespace

// ---- scene layers ------------------------------------------------------------------

void scene_layer::on_create() { mt_global = 1; }

void scene_layer::load(const std::string& path, int index) {
  sprite_index = loadSprite(path, "spr_bg" + n(index));
  // Layer 0 gets depth -1, layer 1 gets -2 and so on, giving each file its own depth.
  depth = -1 - index;
  // Needs sprite_index set above. The result is the number of the last action, the one after which
  // no idle follows.
  anim_kill = scene_actions(eng::skel::animation_count(sprite_index));
  play("action_1");
}

void scene_layer::play(const std::string& animation) { eng::skel::set_animation(*this, animation); }

bool scene_layer::playing(const std::string& animation) { return eng::skel::animation(*this) == animation; }

void scene_layer::loop_next_queued() {
  if (!snd_control) return;
  const std::string s = next_queued_sound();
  // The handle is kept so that the next tap can stop this sound.
  if (!s.empty()) snd_idle = snd(s, 1, 10, 1);
}

std::vector<std::string> open_scene(const std::string& debug) {
  std::vector<std::string> files = get_stage_anim();
  sd(debug + " - stage = " + n(g().cur_stage));
  ss_start();
  get_queue_sfx();
  return files;
}

void play_first_queued() {
  // An empty name means there is nothing to play.
  const std::string first = next_queued_sound();
  if (!first.empty()) snd(first, 0, 10, 1);
}

void raise_stage_progress() {
  Globals& G = g();
  // The key below needs an object to be written into; any other content is replaced by an empty
  // one.
  if (!G.setting.is_object()) G.setting = eng::storage::Map::object();
  // Counts up on each call whatever stage was played, so call this once per finished stage.
  // set_progress() gets the following stage instead: finishing stage 2 passes 3.
  G.setting["last_na"] = static_cast<int>(setting_num("last_na")) + 1;
  set_setting();
  set_progress(G.cur_chapter, G.cur_stage + 1);
}

// ---- controller ------------------------------------------------------------------

obj_action_controll* obj_action_controll::get() { return eng::instance_first<obj_action_controll>(); }

// The two stages with spoken facts, which end in a window instead of going straight on to the next
// room.
bool obj_action_controll::facts() { return g().cur_stage == 4 || g().cur_stage == 9; }

obj_action_controll::obj_action_controll()
    : round_controller(Params{.tutor_flag = kTutorFlag, .hint_alarm = kHintAlarm, .request_waits_for_act = true}) {}

void obj_action_controll::start_round() {
  anim_arr = open_scene("!!action_lvl");
  active = tutorial() ? 1 : 0;
  make_scene_layers<obj_stage_anim>(anim_arr);
  if (facts()) {
    const std::string line = "hst5_NA_" + get_name_dino() + "_1";
    sd("++" + line);
    snd_lfplay(line);
  } else if (!anim_arr.empty()) {
    snd_lfplay(story_line());
  }
  play_first_queued();
  metric_click_cnt = 0;
  hint_shown = 0;
}

std::string obj_action_controll::hint_line() {
  // The general line serves ordinary stages, and also a facts stage while the tutorial flag is
  // still 0.
  if (tutor_flag_now() == 0 || !facts()) return "ph_help_continue_video";
  return one_of("ph_continue_", 4);
}

void obj_action_controll::round_alarm(int a) {
  if (a != kStageEndAlarm) return;
  raise_stage_progress();
  user_event(kExit);
}

void obj_action_controll::round_user(int ev) {
  // Going through the alarm instead of calling exit() makes the facts ending raise the progress as
  // well.
  if (ev == kExit) exit();
  else if (ev == kEndLineDone) alarm[kStageEndAlarm] = 1;
}

void obj_action_controll::show_hint() {
  if (active != 1) hint_shown = 1;
  make_tap_help(eng::room_width() / 2.0, eng::room_height() / 2.0, eng::instance_first<obj_stage_anim>(), active);
}

void obj_action_controll::demo_tap(eng::Instance* /*target*/) {
  // Cleared first, because tap() refuses even a performed tap while active is 1.
  active = 0;
  // A real touch reaches the layers as a global press, so the demonstration taps each layer, not
  // just the target; otherwise their cnn would drift apart.
  for (obj_stage_anim* layer : eng::instances<obj_stage_anim>())
    if (!layer->destroyed()) layer->tap(true);
}

void obj_action_controll::exit() {
  // A second kExit event must not open another end window or change room again.
  if (exited_) return;
  exited_ = true;
  finish_tutorial();
  level_event("102_exit");
  const int stage = g().cur_stage;
  const double cx = eng::room_width() / 2.0, cy = eng::room_height() / 2.0;
  if (stage == 4) {
    sd("EVENT_USER 1");
    eng::instance_create<obj_win_end>(cx, cy);
  } else if (stage == 9) {
    level_event("7_coming_soon_appeared");
    // Set before the end window is created, so the window can already read it.
    g().coming_soon = 1;
    eng::instance_create<obj_win_end>(cx, cy);
  } else {
    room_goto_ext(rm_wash, kSwapSlide, true);
  }
}

// ---- story layer ------------------------------------------------------------------

void obj_stage_anim::on_touch_global_press(int /*finger*/) { tap(false); }

void obj_stage_anim::tap(bool performed) {
  if (!performed && in_pause_box(mt_mouse_x, mt_mouse_y)) return;
  // The last action is running or over: nothing is left to advance to.
  if (cnn == anim_kill) return;
  obj_action_controll* c = obj_action_controll::get();
  if (!c || c->active == 1) return;
  // Taps during an action are dropped, not stored. With anim_kill 3, a tap in "idle_1" starts
  // "action_2", and the next one counts only once "idle_2" plays.
  if (!playing("idle_" + n(cnn))) return;

  const bool facts = obj_action_controll::facts();
  // The touch reaches every layer, but only one with snd_control reports it, so that one tap is
  // not counted per layer.
  if (snd_control) {
    ++c->metric_click_cnt;
    if (c->metric_click_cnt == 1) level_event("2_first_tap", c->hint_shown ? "after_hint" : "before_hint");
    level_event((facts ? "3_tap_action_" : "4_tap_action_") + n(c->metric_click_cnt));
  }
  ++cnn;
  dlog("set anim = action_" + n(cnn));
  // No hint may appear during the action; on_animation_end() arms the alarm again when the next
  // idle begins.
  c->cancel_hint_alarm();
  g().help_destr = 1;
  play("action_" + n(cnn));
  // With an empty queue the idle sound simply goes on.
  if (snd_control && !g().queue_sfx.empty()) {
    if (snd_idle) eng::audio::stop(snd_idle);
    snd_idle = 0;
    snd(next_queued_sound(), 0, 10, 1);
  }
  if (facts) {
    ++vo_n;
    const std::string dino = get_name_dino();
    // A count of 2 plays "hst5_NA_<dino>_2"; from 5 on it is the closing line
    // "hst5_end_NA_<dino>".
    snd_lfplay(vo_n >= 5 ? "hst5_end_NA_" + dino : "hst5_NA_" + dino + "_" + n(vo_n));
  }
  remove_tap_helps();
}

void obj_stage_anim::on_animation_end(const std::string& animation) {
  if (animation != "action_" + n(cnn)) return;
  obj_action_controll* c = obj_action_controll::get();
  bool leave = false;
  if (cnn < anim_kill) {
    // A tutorial still waiting for its demonstration uses its own delay in place of the usual one.
    if (c) c->arm_hint_alarm_in(c->active == 1 ? obj_action_controll::kDemoHintFrames : c->hint_frames());
    play("idle_" + n(cnn));
  } else {
    level_event("103_exit_success");
    pause_button_off();
    if (c) c->cancel_hint_alarm();
    if (obj_action_controll::facts()) {
      facts_ending();
    } else {
      // Several layers may set this; they write the same value, so the round still ends once.
      if (c) c->alarm[obj_action_controll::kStageEndAlarm] = 1;
      leave = true;
    }
  }
  loop_next_queued();
  // Left until last so that loop_next_queued() still runs on a live layer.
  if (leave) destroy();
}

void obj_stage_anim::facts_ending() {
  // The last pose stays.
  image_speed = 0;
  eng::skel::set_hold(*this, true);
  // The frame is set to the full duration with speed 0 and hold on, which pins the layer to its
  // final pose behind the window.
  eng::skel::set_frame(*this, eng::skel::animation_duration(*this));
  pause_button_remove();
  const double w = eng::room_width(), h = eng::room_height();
  eng::instance_create<obj_fireworks_anim>(obj_fireworks_anim::kLeftX, h / 2);
  eng::instance_create<obj_fireworks_anim>(w - obj_fireworks_anim::kLeftX, h / 2);

  const std::string dino = get_name_dino();
  auto* d = eng::instance_create<obj_dlg>(w / 2, h / 2);
  level_event("4_dino_window_appeared");
  d->sprite_index = loadSprite("menu/end_na_" + dino + ".png", "spr_end_pic");
  // Without its close button the window stays up until the closing line ends. The reference is
  // reset too, so that it does not keep pointing at the destroyed button.
  if (obj_btn_close* b = d->ist.get()) b->destroy();
  d->ist.reset();
  d->name = "dino_window";

  // The end of this line sends kEndLineDone to the controller, and that event is what moves a
  // facts stage on to its exit.
  if (obj_action_controll* c = obj_action_controll::get())
    snd_lfplay("gc_end_NA_" + dino, c->id(), obj_action_controll::kEndLineDone);
}

// ---- fireworks ------------------------------------------------------------------

void obj_fireworks_anim::on_create() {
  sprite_index = loadSprite("UI/parade/konfiti_1.json", "spr_fireworks_anim");
  eng::skel::set_animation(*this, "action_" + n(eng::platform::irandom(2)));
  depth = kDepth;
  // Two fireworks are created, so only the left one reports. The exact comparison works because
  // facts_ending() passes this same constant as x.
  if (x == kLeftX) level_event("5_fireworks_start");
}

void obj_fireworks_anim::on_animation_end(const std::string& /*animation*/) {
  if (x == kLeftX) level_event("6_fireworks_finish");
  destroy();
}

}  // namespace game
