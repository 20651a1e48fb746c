// The story and facts scenes (rm_action_lvl) and the scene layers they share
// with the tap-to-dig level: a scene skeleton with "action_1".."action_<N>"
// and "idle_1".."idle_<N-1>", advanced tap by tap.
#pragma once

#include <string>
#include <vector>

#include "engine/core.h"
#include "paleontology/action_tap_help.h"
#include "shell/input/mtObj.h"
#include "shell/round/round_controller.h"
#include "shell/sound/sound.h"

namespace game {

// A scene layer: a touchable that hears every finger (mt_global) and draws
// its skeleton. Layer 0 is the sound layer, which plays the sound queue.
class scene_layer : public mtObj {
 public:
  int cnn = 1;          // current action
  int anim_kill = 0;    // last action
  int snd_control = 0;  // 1 on the sound layer
  SoundRef snd_idle = 0;

  void on_create() override;
  // Loads the skeleton of layer `index`, takes its depth and action count,
  // and starts "action_1".
  void load(const std::string& path, int index);
  void play(const std::string& animation);
  bool playing(const std::string& animation);
  // Sound layer: the next queued sound, looped, as the idle sound.
  void loop_next_queued();
};

class obj_action_controll : public round_controller, public TapDemoOwner {
 public:
  static constexpr int kHintAlarm = 0;
  static constexpr int kStageEndAlarm = 1;
  static constexpr int kExit = 1;
  static constexpr int kEndLineDone = 13;
  static constexpr int kDemoHintFrames = 10;

  obj_action_controll();

  std::vector<std::string> anim_arr;
  int active = 0;
  int metric_click_cnt = 0;
  int hint_shown = 0;

  static obj_action_controll* get();
  // Stages 4 and 9: the facts scenes.
  static bool facts();

  void on_draw() override {}
  void demo_tap(eng::Instance* target) override;

 protected:
  void start_round() override;
  std::string hint_line() override;
  bool hint_at_once() override { return tutor_flag_now() == 0 && active == 1; }
  void show_hint() override;
  void round_alarm(int n) override;
  void round_user(int n) override;

 private:
  void exit();
  bool exited_ = false;
};

class obj_stage_anim : public scene_layer {
 public:
  int vo_n = 1;  // last facts line played

  void on_touch_global_press(int finger) override;
  void on_animation_end(const std::string& animation) override;
  // The tap rule; a performed tap (the hint hand's) skips the pause test.
  void tap(bool performed);

 private:
  void facts_ending();
};

class obj_fireworks_anim : public eng::Instance {
 public:
  static constexpr int kDepth = -200;
  static constexpr double kLeftX = 150;
  void on_create() override;
  void on_animation_end(const std::string& animation) override;
};

// The shared start of both action rooms: the scene files (and with them the
// background), the debug line "<debug> - stage = <stage>", the sound session
// and the sound queue.
std::vector<std::string> open_scene(const std::string& debug);
// One layer of type L per scene file at the room centre, layer 0 the sound
// layer; then the first queued sound, once.
template <class L>
void make_scene_layers(const std::vector<std::string>& files) {
  for (size_t i = 0; i < files.size(); ++i) {
    auto* layer = eng::instance_create<L>(eng::room_width() / 2.0, eng::room_height() / 2.0);
    layer->snd_control = i == 0 ? 1 : 0;
    layer->load(files[i], static_cast<int>(i));
  }
}
void play_first_queued();

// The shared end of both action rooms: "last_na" up by one, the progress up
// to the next stage.
void raise_stage_progress();

}  // namespace game
