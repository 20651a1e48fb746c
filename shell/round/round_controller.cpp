/*
 * Sorts alarms and user events by the numbers in params_ into the hint, retry and intro steps, and
 * passes the rest to the child's hooks. A child must therefore keep its own numbers apart from
 * these, or its hook is not reached.
 */
#include "shell/round/round_controller.h"

#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/sound/sound.h"
#include "shell/startup/settings.h"
#include "engine/storage.h"

namespace game {

int round_controller::hint_frames() { return g().help_timer * eng::kFps; }

int round_controller::tutor_flag_now() const { return setting_num(params_.tutor_flag) != 0 ? 1 : 0; }

void round_controller::retry_hint_request() {
  if (params_.retry_alarm >= 0) alarm[params_.retry_alarm] = eng::kFps;
}

void round_controller::play_intro(const std::string& line, bool with_callback) {
  if (with_callback) snd_lfplay(line, id(), params_.intro_event);
  else snd_lfplay(line);
}

void round_controller::finish_tutorial() {
  save_setting({{params_.tutor_flag.c_str(), 1}});
}

void round_controller::on_create() {
  if (params_.sound_session) ss_start();
  // Read before start_round(), so the child can already ask tutorial() while it builds the round.
  tutor = tutor_flag_now();
  helper_off = 0;
  start_round();
  if (params_.enter_event) level_event("1_enter");
}

void round_controller::on_alarm(int n) {
  if (n == params_.hint_alarm) hint_alarm_fired();
  else if (n == params_.retry_alarm) hint_request();
  else round_alarm(n);
}

void round_controller::on_user(int n) {
  if (n == kHintRequest) hint_request();
  else if (n == params_.intro_event) intro_done();
  else round_user(n);
}

void round_controller::hint_alarm_fired() {
  // Comes before the wait test so that a waiting round gets another try; without `alarm_rearms` a
  // wait leaves the alarm unarmed.
  if (params_.alarm_rearms) arm_hint_alarm();
  if (hint_alarm_waits()) return;
  // Both are cleared first because hint_request() tests them. If the child acts while the line
  // plays and helper_off is set again, the voice callback then shows no hint.
  g().help_destr = 0;
  helper_off = 0;
  if (hint_at_once()) hint_request();
  else snd_lfplay(hint_line(), id(), kHintRequest);
}

void round_controller::hint_request() {
  if (helper_off) return;
  if (params_.request_waits_for_act && g().help_destr) return;
  if (hint_blocked()) return;
  if (!params_.alarm_rearms) arm_hint_alarm();
  show_hint();
}

void round_controller::on_room_end() {
  round_end();
  // A room held under the pause keeps its sounds.
  if (params_.sound_session && !room_kept_for_pause()) ss_stop();
}

}  // namespace game
