// The round-controller base: the cycle every mini-game controller shares.
//
//   creation   the sound session opens (when `sound_session`), the tutorial
//              flag `tutor_flag` is read into `tutor` (0: tutorial pending),
//              start_round() builds and starts the round, then the level
//              event "1_enter" (when `enter_event`).
//   hint alarm (alarm `hint_alarm`, armed by the child with arm_hint_alarm()
//              for `help_timer` seconds or arm_hint_alarm_in(frames)):
//              with `alarm_rearms` the alarm first arms itself again; then,
//              unless hint_alarm_waits(), `help_destr` and `helper_off` are
//              cleared and either the hint request runs at once
//              (hint_at_once(), a tutorial's auto demo) or hint_line() plays
//              with the hint request as its voice callback.
//   hint request (user event 14): nothing while `helper_off` is set, while
//              `help_destr` is set when `request_waits_for_act`, or while
//              hint_blocked(); otherwise the alarm is armed again (unless
//              `alarm_rearms`, where the alarm does that) and show_hint()
//              makes the hand. show_hint() may call retry_hint_request() to
//              run the request again in one second (alarm `retry_alarm`).
//   intro      play_intro(line, with_callback): with the callback the line's
//              end runs user event `intro_event`, which calls intro_done().
//   completion finish_tutorial() sets the flag to 1 and saves the settings
//              file; leaving the room earlier keeps the tutorial pending.
//   room end   the sound session stops, except when the room is kept for
//              the pause (room_kept_for_pause).
// Other alarms and user events go to round_alarm(n) and round_user(n).
//
// What each mini-game sets:
//   puzzles      defaults: session on, request re-arms, intro event 15; the
//                hand's own help_destr rule (drag hint hand) applies.
//   fuel station defaults; hint_line() reads "tutor_gas" at the moment;
//                hint_blocked() while the nozzle is held.
//   car wash     `alarm_rearms` true (the alarm re-arms itself, the request
//                leaves it), hint_alarm_waits() while the gantry is held,
//                show_hint() calls retry_hint_request() when the tool glides.
//   excavation   `sound_session` false (its dig music joins the current
//                session), `intro_event` 0, `request_waits_for_act` true (the
//                tap hint hand does not test help_destr itself),
//                hint_at_once() in a tutorial, hint_blocked() while a pickaxe
//                or a flying find exists.
//   cleaning     `sound_session` false, `intro_event` 1,
//                `request_waits_for_act` true; hint_blocked() while the tool
//                is held or changing or past the play phase.
//   laboratory   `sound_session` false, `request_waits_for_act` true;
//                hint_at_once() in a tutorial visit in mode 1; hint_blocked()
//                while the stylus is picked.
//   scenes, tap-to-dig
//                defaults but `request_waits_for_act` true (tap hint hand);
//                tap-to-dig hint_at_once() while its tutorial runs.
#pragma once

#include <string>

#include "engine/core.h"
#include "shell/drag/obj_help_drag.h"

namespace game {

class round_controller : public eng::Instance, public HintAlarmOwner {
 public:
  // User event: the hint request, the voice callback of the help line.
  static constexpr int kHintRequest = 14;

  struct Params {
    std::string tutor_flag;              // the room's "tutor_" key of the settings map
    bool sound_session = true;           // opened at creation, stopped at room end
    int hint_alarm = 1;                  // alarm number of the hint alarm
    int intro_event = 15;                // user event run when the intro line ends
    bool alarm_rearms = false;           // the alarm arms itself again; the request leaves it
    bool request_waits_for_act = false;  // the request does nothing while help_destr is set
    int retry_alarm = -1;                // alarm of retry_hint_request (-1: none)
    bool enter_event = true;             // "1_enter" at the end of creation
  };

  explicit round_controller(Params p) : params_(std::move(p)) {}

  int tutor = 0;       // the tutorial flag as read at creation: 0 pending, 1 done
  int helper_off = 0;  // 1 from the child's act to the next hint alarm: requests are skipped

  const Params& params() const { return params_; }
  bool tutorial() const { return tutor == 0; }
  // The tutorial flag as the settings map holds it now.
  int tutor_flag_now() const;

  static int hint_frames();  // help_timer seconds in frames
  void arm_hint_alarm() { alarm[params_.hint_alarm] = hint_frames(); }
  void arm_hint_alarm_in(int frames) { alarm[params_.hint_alarm] = frames; }
  void cancel_hint_alarm() override { alarm[params_.hint_alarm] = -1; }
  // Runs the hint request again in one second.
  void retry_hint_request();

  void play_intro(const std::string& line, bool with_callback);
  // The round is completed: the tutorial flag becomes 1, saved at once.
  void finish_tutorial();

  void on_create() override;
  void on_alarm(int n) override;
  void on_user(int n) override;
  void on_room_end() override;

 protected:
  virtual void start_round() {}
  virtual std::string hint_line() { return ""; }
  virtual bool hint_alarm_waits() { return false; }
  virtual bool hint_at_once() { return false; }
  virtual bool hint_blocked() { return false; }
  virtual void show_hint() {}
  virtual void intro_done() {}
  virtual void round_alarm(int /*n*/) {}
  virtual void round_user(int /*n*/) {}
  virtual void round_end() {}

 private:
  void hint_alarm_fired();
  void hint_request();

  Params params_;
};

}  // namespace game
