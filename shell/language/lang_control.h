// The language menu: one flag button per language, English and the voice
// packs already installed switch at once, every other language downloads its
// pack ("sound/<code>") first and switches when the download completes.
//
// lang_control is placed in rm_langSel with the back button obj_btn_loc_back;
// it builds the language buttons obj_btn_lang itself. On a first run (no
// language chosen yet) it starts the download of the device's language by
// itself, or opens the "start_lang" dialog when there is no network.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core.h"
#include "engine/types.h"
#include "shell/ui/obj_btn.h"

namespace game {

class lang_control : public eng::Instance {
 public:
  static constexpr int kBuild = 0;           // user event: build the buttons
  static constexpr int kAlarmNetPoll = 0;    // every 5 s
  static constexpr int kAlarmFirstRun = 1;   // the first run's answer wait
  static constexpr int kNetPollFrames = 5 * eng::kFps;
  // A download on a first run that has not answered for this long is given
  // up, so the child gets the language buttons instead of a bar that never
  // moves.
  static constexpr int kFirstRunWaitFrames = 20 * eng::kFps;
  static constexpr double kBarX = 512, kBarY = 288;

  void on_create() override;
  void on_user(int n) override;
  void on_alarm(int n) override;
  void on_async(const std::string& kind, const nlohmann::json& map) override;
  void on_draw() override;

  std::vector<std::string> lang_list;  // listed packs, in the extension's order
  std::string pending_loc;             // the download that runs or ran last
  int load = 0;                        // 1 while a download runs
  double dl = 0, dl_size = 100;        // last progress answer

  // Starts the download of `code`'s pack; true when it began. The answer is
  // written to the debug and crash logs.
  bool start_download(const std::string& code);
  // The device's language as the pack list names it, when it is listed;
  // "" otherwise.
  std::string listed_device_code() const;
  double progress() const;

 private:
  void read_list();
  void first_run_step();
  void remove_buttons();
  void on_error();
  void on_complete();
};

class obj_btn_lang : public obj_btn {
 public:
  static constexpr int kAlarmNetPoll = 0;

  void on_create() override;
  void on_touch_press(int finger) override;
  void on_user(int n) override;
  void on_draw() override;

  std::string locale;
  int online = 0;
  int download = 1;  // 1: the pack must be downloaded first
  int sel = 0;       // the current language
  int blink = 0;     // the suggestion of a first run
  double hl_alpha = 0;
};

// The language menu's back button; the back key runs its click at once.
class obj_btn_loc_back : public obj_btn {
 public:
  void on_create() override;
  void on_user(int n) override;
  void on_back_key() override;
};

// Share of a download done, 0..1; a total that is not above 0 (or a value
// that is not a number) is no progress yet.
double download_share(double downloaded, double total);

// Whether the pack of `code` is installed and matches the index ("en" is
// always there).
bool lang_pack_ready(const std::string& code);
// The device's system language code as it comes, made safe (one of the
// 19 codes, or "XX").
std::string device_lang_code();

// The "start_lang" dialog's buttons (the third, English, is scr_def_lang).
void scr_retry_download();
void scr_another_lang();

}  // namespace game
