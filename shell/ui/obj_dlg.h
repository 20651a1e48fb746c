// A modal dialog: a frame in the middle of the screen with a screen locker
// directly below it and a close button at its top-right corner.
//
// Opening: create obj_dlg anywhere (it centres itself) and set `name`, the
// dialog kind, before the next frame. In that frame the creator may also
// change the frame picture, move the close button `ist` or remove it. One
// frame later the dialog builds its buttons, texts and pictures from the
// kind (get_dialog).
//
// Kinds: "no_inet", "exit", "rate_us", "start_lang", "coming_soon",
// "dino_window"; any other kind shows only the frame, the dimmed screen and
// the close button.
//
// User event 0 closes (every open dialog: elements belong to no particular
// dialog), user event 1 builds, alarm 2 re-arms `toast`. The frame takes the
// presses that land on it, so a tap on the frame does not close it.
#pragma once

#include <string>

#include "engine/core.h"
#include "engine/types.h"
#include "shell/input/mtObj.h"

namespace game {

class obj_screen_locker;
class obj_btn_close;

// A dialog button's callback; run without values.
using DlgScript = void (*)();

class obj_dlg : public mtObj {
 public:
  static constexpr int kClose = 0;
  static constexpr int kBuild = 1;
  static constexpr int kDepth = -100;
  static constexpr double kScale = 0.9;

  void on_create() override;
  void on_alarm(int n) override;
  void on_user(int n) override;
  void on_back_key() override;
  void on_destroy() override;
  void on_room_end() override;

  std::string name;                   // dialog kind, set by the creator
  eng::Ref<obj_screen_locker> scr;    // its screen locker
  eng::Ref<obj_btn_close> ist;        // its close button
  int toast = 1;                      // 1: the network toast may be shown

  // The "COMING SOON" text rendered for this dialog; released with it.
  eng::SpriteId own_text{};

  // The frame's edges as drawn now (origin centred, current scale).
  double right_edge() const;
  double top_edge() const;
};

// Builds the content of `kind` for dialog `d` (run one frame after its creation).
void get_dialog(obj_dlg& d, const std::string& kind);

// Opens a dialog of `kind` at the room centre.
obj_dlg* open_dialog(const std::string& kind);
// Shows the toast "Check your network connection" once for every open dialog
// whose toast is allowed, and blocks that dialog's toasts for 3 s.
void toast_no_network();

// ---- callbacks ---------------------------------------------------------------

// Closes every open dialog.
void scr_ok();
// Ends the game.
void scr_yes_exit();
// Closes every open dialog, opens the store page of the game and stores
// "rate" = 1 in "setting.json".
void scr_rate();
// The store page of the running package, from "config/store.json" for the
// running system ("" when none is configured).
std::string store_url();
// The maker's developer page in the store of the running system (one address
// for iOS, one for every other system; "" when none is configured).
std::string developer_page_url();
// The developer's support page: an https address, or "" when none is
// configured (anything but https is not opened).
std::string support_page_url();
// The rate dialog's feedback button: opens the support page, if any.
void scr_feedback();

}  // namespace game
