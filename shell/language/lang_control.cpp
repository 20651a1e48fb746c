/*
 * Runs the language room: lists the packs, builds a button for each language, downloads a chosen
 * pack and switches the game to it. load is the central state: 1 while a download of this room
 * runs, 0 otherwise, and answers arriving at 0 neither change the language nor report a failure. A
 * tap on a button either switches at once or calls start_download, which removes the buttons;
 * on_async then moves the bar until on_complete saves the language and leaves, or on_error
 * rebuilds the buttons. A current_mod of "XX" means no language is chosen yet, which adds the
 * automatic first download and its time limit.
 */
#include "shell/language/lang_control.h"

#include <algorithm>
#include <cmath>

#include "engine/draw.h"
#include "engine/platform.h"
#include "extensions/remote_assets.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/navigation/navigation.h"
#include "shell/rooms.h"
#include "shell/startup/scr_def_lang.h"
#include "shell/startup/settings.h"
#include "shell/texts/loc_table.h"
#include "shell/ui/obj_dlg.h"

namespace game {

namespace {

namespace gfx = eng::gfx;

constexpr double kColumnStep = 245, kRowStep = 90;
constexpr double kFirstX = 145, kFirstY = 170;
constexpr int kPerColumn = 5;

void send_lang_event(const std::string& action, const std::string& detail = {}) {
  if (detail.empty())
    send_event(analytics_category("language_menu"), {action, run_text()});
  else
    send_event(analytics_category("language_menu"), {action, detail, run_text()});
}

std::string answer_r(const std::string& answer) {
  const auto j = nlohmann::json::parse(answer, nullptr, false);
  // The parse is told not to throw: broken text gives a discarded value, which is no object, so it
  // ends as "" like an answer without a text under "r".
  return j.is_object() && j.contains("r") && j["r"].is_string() ? j["r"].get<std::string>() : "";
}

bool listed(const std::vector<std::string>& list, const std::string& code) {
  return std::find(list.begin(), list.end(), code) != list.end();
}

void to_menu() { room_goto_ext(rm_menu, kSwapFade, true); }

}  // namespace

bool lang_pack_ready(const std::string& code) {
  if (code == "en") return true;
  // The whole answer text is compared, so any other answer, even the same JSON with different
  // spacing, counts as not ready.
  return ext::remote::check("sound/" + code) == R"({"r":"ready"})";
}

std::string device_lang_code() { return safe_lang_code(eng::platform::system_language()); }

// ---- lang_control ---------------------------------------------------------------

void lang_control::read_list() {
  // Codes that are not languages of the game are never used (they would
  // become parts of file paths); English ships with the game.
  lang_list.clear();
  for (std::string name = ext::remote::list_first("./sound/"); !name.empty(); name = ext::remote::list_next()) {
    // Duplicates are dropped as well, so each code gets one button. "en" is skipped silently
    // because kBuild adds it itself.
    if (safe_lang_code(name) == "XX" || name == "en" || listed(lang_list, name)) {
      if (name != "en") sd("lang: pack name ignored: " + name);
      continue;
    }
    lang_list.push_back(name);
  }
}

void lang_control::on_create() {
  read_list();
  pending_loc = "";
  load = 0;
  dl = 0;
  dl_size = 100;

  // The build needs the list read above. The mark sprites loaded next are looked up by name only
  // when something is drawn.
  user_event(kBuild);
  loadSprite("lang/spr_no_wifi.png", "wifi");
  loadSprite("lang/spr_check.png", "spr_sel");
  loadSprite("lang/spr_download.png", "spr_download");
  loadSprite("lang/progress_full.png", "spr_bar");
  loadSprite("lang/progress_empty.png", "spr_back");
  alarm[kAlarmNetPoll] = kNetPollFrames;

  // This comes last because a download that starts removes the buttons just built and sets load,
  // which the lines above reset.
  if (g().current_mod == "XX") first_run_step();
}

// Tries the device's language without a tap. Online, a listed code starts downloading; offline, it
// brings up the dialog instead. With no listed code nothing happens and the buttons stay for the
// child to choose from.
void lang_control::first_run_step() {
  const std::string code = listed_device_code();
  if (eng::platform::network_available()) {
    if (code.empty()) return;
    // auto_lang is set only when the download really began, so that on_complete can tell an
    // automatic first download from a chosen one.
    if (start_download(code)) g().auto_lang = 1;
  } else if (!code.empty()) {
    open_dialog("start_lang");
    set_metrica_flag("first_no_inet");
  }
}

std::string lang_control::listed_device_code() const {
  // The search is in lang_list, which read_list empties of "en" and kBuild fills with it again, so
  // the result for English depends on whether a build has run since.
  const std::string code = device_lang_code();
  return listed(lang_list, code) ? code : "";
}

bool lang_control::start_download(const std::string& code) {
  // The code becomes part of a path, so an unusable one is turned away before the request. English
  // needs no pack.
  if (safe_lang_code(code) == "XX" || code == "en") return false;
  const std::string answer = ext::remote::download("sound/" + code);
  dlog(answer);
  // Nothing has changed up to here, so after a refusal the buttons and any dialog are still there
  // and the caller only has to react to false.
  if (answer_r(answer) != "start") return false;
  // pending_loc holds the code until on_complete makes it the current language; current_mod stays
  // as it was in case the download fails.
  pending_loc = code;
  load = 1;
  dl = 0;
  remove_buttons();
  // On a first run the back key does nothing, so a download that stops
  // answering must not keep the child waiting for good.
  if (g().current_mod == "XX") alarm[kAlarmFirstRun] = kFirstRunWaitFrames;
  return true;
}

void lang_control::remove_buttons() { eng::instance_destroy_all<obj_btn_lang>(); }

double download_share(double downloaded, double total) {
  if (!std::isfinite(downloaded) || !std::isfinite(total) || total <= 0) return 0;
  // 30 of 120 gives 0.25. A count above the total is held at 1, and an unknown total of 0 has
  // already given 0.
  return std::clamp(downloaded / total, 0.0, 1.0);
}

double lang_control::progress() const { return download_share(dl, dl_size); }

void lang_control::on_user(int n) {
  if (n != kBuild) return;
  remove_buttons();
  const bool online = eng::platform::network_available();
  // read_list clears the list, so English has to be added again after each reading; the test keeps
  // repeated builds from adding it twice.
  if (!listed(lang_list, "en")) lang_list.push_back("en");

  const Globals& s = g();
  const bool first_run = s.current_mod == "XX";
  std::string suggestion;
  std::vector<std::string> order;
  if (first_run) {
    const std::string sys = eng::platform::system_language();
    // Indonesian may be reported under its older code "in"; the list is searched for "id".
    suggestion = sys == "in" ? "id" : get_lang(sys);
    // A device language without a pack (get_lang gives "en" for those the
    // game does not know) suggests nothing: English goes first, unlit.
    if (suggestion == "en" || !listed(lang_list, suggestion)) suggestion = "";
    order.push_back(suggestion.empty() ? "en" : suggestion);
  } else {
    suggestion = s.current_mod;
    order.push_back(s.current_mod);
  }
  // The order is: the suggested or current language, then packs that are ready, then those still
  // to download, each group in list order. With "de" current and a list of fr (not ready), es
  // (ready) and en, the buttons run de, es, en, fr.
  std::vector<bool> ready(lang_list.size());
  for (size_t i = 0; i < lang_list.size(); ++i) ready[i] = lang_pack_ready(lang_list[i]);
  for (size_t i = 0; i < lang_list.size(); ++i)
    if (ready[i] && !listed(order, lang_list[i])) order.push_back(lang_list[i]);
  for (size_t i = 0; i < lang_list.size(); ++i)
    if (!listed(order, lang_list[i])) order.push_back(lang_list[i]);

  for (size_t k = 0; k < order.size(); ++k) {
    const std::string& code = order[k];
    // Places fill column by column, five to a column. For k = 7 the column is 1 and the row 2, so
    // the button stands at x = 145 + 245 = 390 and y = 170 + 180 = 350.
    const double bx = kFirstX + static_cast<double>(k / kPerColumn) * kColumnStep;
    const double by = kFirstY + static_cast<double>(k % kPerColumn) * kRowStep;
    auto* b = eng::instance_create<obj_btn_lang>(bx, by);
    b->locale = code;
    b->online = online ? 1 : 0;
    b->sel = code == s.current_mod ? 1 : 0;
    b->blink = first_run && code == suggestion ? 1 : 0;
    b->sprite_index = loadSprite("lang/spr_lang_" + code + ".png", "spr_lang_" + code);
    b->download = lang_pack_ready(code) ? 0 : 1;
  }
}

void lang_control::on_alarm(int n) {
  if (n == kAlarmNetPoll) {
    const int online = eng::platform::network_available() ? 1 : 0;
    // Only the flag changes, so the buttons keep their places and turn grey or coloured at their
    // next drawing. During a download there are none to update.
    eng::with<obj_btn_lang>([online](obj_btn_lang& b) { b.online = online; });
    alarm[kAlarmNetPoll] = kNetPollFrames;
  } else if (n == kAlarmFirstRun && load == 1) {
    // No word from the first download for too long: give it up and let the
    // child choose. Its late answers find no download running.
    sd("lang: first download of " + pending_loc + " gave no answer; cancelled");
    ext::remote::cancel();
    load = 0;
    dl = 0;
    user_event(kBuild);
  }
}

void lang_control::on_async(const std::string& kind, const nlohmann::json& map) {
  if (kind != ext::remote::kAsyncKind || !map.is_object()) return;
  // Events of the same kind with another id are ignored.
  if (map.value("id", "") != "remote_assets") return;
  const std::string status = map.value("status", "");
  if (status == ext::remote::kIndexArrived) {
    // The index came after the room opened: list again and decide again,
    // unless a download already runs.
    read_list();
    // The fresh list is kept, but building now would bring buttons back in the middle of a
    // download. They are rebuilt when it fails or is given up.
    if (load == 1) return;
    user_event(kBuild);
    // An open dialog is still waiting for its answer, so no automatic start happens behind it.
    if (g().current_mod == "XX" && !eng::instance_exists<obj_dlg>()) first_run_step();
  } else if (status == "download") {
    if (load != 1) return;
    const auto num = [&map](const char* key) {
      auto it = map.find(key);
      // A missing or non-numeric size becomes 0, which download_share shows as an empty bar.
      return it != map.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    dl_size = num("total_size");
    dl = num("downloaded_size");
    // Each report starts the wait again, so the limit measures silence and not the whole length of
    // the download. The test leaves a stopped alarm stopped, as it is when a language was already
    // chosen.
    if (alarm[kAlarmFirstRun] > 0) alarm[kAlarmFirstRun] = kFirstRunWaitFrames;
  } else if (status == "error") {
    on_error();
  } else if (status == "complete") {
    on_complete();
  }
}

void lang_control::on_error() {
  // Only a download of this room fails here: a late answer after a cancel
  // or a restart (the child's own wish) is not a network failure.
  if (load != 1) return;
  alarm[kAlarmFirstRun] = -1;
  dl = 0;
  load = 0;
  // load must be 0 and the buttons back before a dialog opens, so that the child can choose again
  // behind it.
  user_event(kBuild);
  if (g().current_mod == "XX") {
    // On a first run the dialog concerns the device's language. If that one is not listed, only
    // the buttons return.
    if (!listed_device_code().empty()) {
      open_dialog("start_lang");
      set_metrica_flag("first_no_inet");
      toast_no_network();
    }
  } else {
    open_dialog("no_inet");
  }
}

void lang_control::on_complete() {
  Globals& s = g();
  if (s.auto_lang == 1) set_metrica_flag("first_auto");
  if (!metrica_flag("first_success_lang"))
    set_metrica_flag("first_success_lang");
  else
    send_lang_event("language_success", pending_loc);
  // After a cancel, load is 0, so a late completion neither switches the language nor leaves the
  // room.
  if (load != 1) return;
  alarm[kAlarmFirstRun] = -1;
  s.hello = 1;
  // This must precede set_setting, which saves the language code it finds in the globals.
  s.current_mod = pending_loc;
  set_setting();
  dl = 0;
  load = 0;
  to_menu();
}

void lang_control::on_draw() {
  if (load != 1) return;
  const eng::SpriteId back = cached_sprite("spr_back");
  const eng::SpriteId bar = cached_sprite("spr_bar");
  gfx::draw_sprite(back, 0, kBarX, kBarY);
  if (!bar) return;
  // The empty bar's width stands for the whole download: at 400 wide and a share of 0.25, the left
  // 100 of the full bar are shown.
  const double w = gfx::sprite_width(back) * progress();
  const double h = gfx::sprite_height(bar);
  if (w <= 0) return;
  // The minimum keeps the cut inside the bar's picture. The part is placed by its top left corner,
  // so the origin is taken off to line it up with a sprite drawn at kBarX, kBarY.
  gfx::draw_sprite_part(bar, 0, 0, 0, std::min<double>(w, gfx::sprite_width(bar)), h,
                        kBarX - gfx::sprite_xorigin(bar), kBarY - gfx::sprite_yorigin(bar));
}

// ---- obj_btn_lang ----------------------------------------------------------------

void obj_btn_lang::on_create() {
  obj_btn::on_create();
  // Set after the base on_create, so that nothing done there can override it.
  btn_auto_align = 0;
}

void obj_btn_lang::on_touch_press(int finger) {
  obj_btn::on_touch_press(finger);
  // A touch on a language button makes the choice the child's own, so a later completion is not
  // recorded as automatic.
  g().auto_lang = 0;
}

void obj_btn_lang::on_user(int n) {
  if (n != kClick) return;
  Globals& s = g();
  // A ready pack switches at once. hello is set only for a change to another language after the
  // first press, so the comparison has to come before current_mod is overwritten.
  if (download == 0) {
    if (!metrica_flag("first_press_lang"))
      set_metrica_flag("first_press_lang");
    else if (locale != s.current_mod)
      s.hello = 1;
    s.current_mod = locale;
    set_setting();
    send_lang_event("language_tap", locale);
    to_menu();
    return;
  }
  if (!eng::platform::network_available()) {
    open_dialog("no_inet");
    return;
  }
  lang_control* c = eng::instance_first<lang_control>();
  // Keep what is needed: the download removes every language button, this one too.
  const std::string code = locale;
  // A missing controller and a refused start end in the same dialog as a missing network; the
  // buttons are then still there.
  if (!c || !c->start_download(code)) {
    open_dialog("no_inet");
    return;
  }
  if (!metrica_flag("first_press_lang"))
    set_metrica_flag("first_press_lang");
  else
    send_lang_event("language_tap", code);
}

void obj_btn_lang::on_draw() {
  if (!sprite_index) return;
  gfx::SpriteDraw d;
  d.x = x;
  d.y = y;
  d.xscale = image_xscale;
  d.yscale = image_yscale;
  if (blink) {
    // hl_alpha climbs from 0 to 2 and its distance from 1 is the alpha, so the glow fades out and
    // in again over about 33 draws. Taking off 2 keeps it smooth: 2.04 becomes 0.04, with an alpha
    // of 0.96.
    hl_alpha += 0.06;
    if (hl_alpha > 2) hl_alpha -= 2;
    gfx::SpriteDraw glow = d;
    glow.color = eng::Color{192, 192, 192};
    glow.alpha = std::abs(hl_alpha - 1);
    // Four shifted silhouettes lie under the picture drawn later, leaving a rim of light around
    // it.
    for (auto [ox, oy] : {std::pair{4, 4}, {4, -4}, {-4, 4}, {-4, -4}}) {
      glow.x = x + ox;
      glow.y = y + oy;
      gfx::draw_sprite_silhouette(sprite_index, glow);
    }
  }
  // Only a pack that still needs the network turns grey; a downloaded language stays coloured and
  // can be chosen offline.
  const bool grey = !online && download;
  const auto draw = [grey](eng::SpriteId s, const gfx::SpriteDraw& at) {
    if (grey)
      gfx::draw_sprite_grey(s, at);
    else
      gfx::draw_sprite(s, at);
  };
  draw(sprite_index, d);
  if (sel) {
    gfx::SpriteDraw m = d;
    m.x = x + 84;
    draw(cached_sprite("spr_sel"), m);
  }
  if (download) {
    gfx::SpriteDraw m = d;
    m.x = x + 80;
    m.xscale *= 0.8;
    m.yscale *= 0.8;
    draw(cached_sprite("spr_download"), m);
  }
  if (grey) {
    gfx::SpriteDraw m = d;
    // A fixed size in place of the button's own scale, centred on the button's position.
    m.xscale = m.yscale = 0.7;
    draw(cached_sprite("wifi"), m);
  }
}

// ---- obj_btn_loc_back ------------------------------------------------------------

void obj_btn_loc_back::on_create() {
  obj_btn::on_create();
  // Lets the touch dispatcher choose this button for the back key, which then runs the same click
  // as a tap.
  track_back_key = 1;
  sprite_index = loadSprite("UI/btn/spr_btn_back.png", "spr_btn_back");
}

void obj_btn_loc_back::on_user(int n) {
  if (n != kClick) return;
  send_lang_event("tap_back");
  // Before a language is chosen there is no way back to the menu; the tap is only reported.
  if (g().current_mod == "XX") return;
  ext::remote::cancel();
  const lang_control* c = eng::instance_first<lang_control>();
  // Without a download, back leads to the menu. During one, the room starts over, which resets the
  // state and builds the buttons again.
  if (!c || c->load == 0)
    to_menu();
  else
    eng::room_restart();
}

void obj_btn_loc_back::on_back_key() { user_event(kClick); }

// ---- the "start_lang" dialog's buttons ---------------------------------------------------

void scr_retry_download() {
  if (!eng::platform::network_available()) {
    toast_no_network();
    return;
  }
  lang_control* c = eng::instance_first<lang_control>();
  if (!c) return;
  const std::string code = c->listed_device_code();
  // Each early return leaves the dialog unanswered, so the child can try again. Only a download
  // that has begun gets past this point.
  if (code.empty() || !c->start_download(code)) return;
  g().auto_lang = 1;
  scr_another_lang();
}

void scr_another_lang() { scr_ok(); }

}  // namespace game
