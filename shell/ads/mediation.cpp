/*
 * Runs banners and interstitials from one persistent instance driven by alarms, user events and
 * the ad extension's asynchronous answers. A banner is added, its load answer starts the placing
 * alarm, and placing it shows it; room changes then move it or hide it. An interstitial is loaded
 * ahead of time, shown on request, and its answer runs the callback stored in cb_obj and cb_ev
 * before the next load is scheduled. The flag g().ad is checked before adding, placing, loading or
 * showing an ad.
 */
#include "shell/ads/mediation.h"

#include <algorithm>

#include "engine/audio.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "extensions/ads.h"
#include "extensions/config.h"
#include "shell/analytics/analytics.h"
#include "shell/core/globals.h"
#include "shell/kit/kit.h"
#include "shell/rooms.h"
#include "shell/rooms/room_table.h"

namespace game {

namespace {

constexpr int kSec = eng::kFps;

// The ad network's application key of the running system (nine hex digits,
// kept with the rest of the ad configuration).
std::string app_key() {
  const nlohmann::json cfg = ext::read_config("ads.json");
  const char* k = eng::platform::os_type() == eng::platform::Os::ios ? "app_key_ios" : "app_key_other";
  auto it = cfg.find(k);
  // A missing key or a value that is not a string gives an empty key, which on_create still passes
  // to init.
  return it != cfg.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Numbers are read as double and cut to int, so 1 and 1.0 both count as 1; a missing or
// non-numeric value gives kNone.
int answer_sta(const nlohmann::json& map) {
  auto it = map.find("sta");
  if (it == map.end()) return eng::kNone;
  if (it->is_number()) return static_cast<int>(it->get<double>());
  return eng::kNone;
}

std::string answer_text(const nlohmann::json& map, const char* key) {
  auto it = map.find(key);
  return it != map.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::vector<int> ads_list() {
  std::vector<int> rooms;
  for (const RoomSpec& r : room_table())
    if (r.banner != BannerPlace::none) rooms.push_back(r.id);
  return rooms;
}

// A room without a table row counts as having no banner. set_banner_position relies on this check
// before it dereferences room_spec.
bool is_banner_room(int room) {
  const RoomSpec* r = room_spec(room);
  return r && r->banner != BannerPlace::none;
}

mediation::mediation() { persistent = true; }

void mediation::on_create() {
  time_inter = 1;
  int_load = 0;
  ext::ads::init(app_key(), "");
  alarm[kAlarmAddBanner] = 5 * kSec;
  alarm[kAlarmLoadInter] = 30 * kSec;
  cb_obj = {};
  cb_ev = eng::kNone;
  xx_pad = yy_pad = 0;
  b_width = ext::ads::banner_width();
  b_height = ext::ads::banner_height();
}

void mediation::on_room_start() { room_start(); }

void mediation::room_start() {
  // Coming from a banner room the banner was already moved at that room's end.
  if (is_banner_room(g().room_pre)) return;
  // The 40-frame delay applies on entering a banner room from a room without one.
  if (!is_banner_room(eng::room_current())) return;
  alarm[kAlarmPlaceBanner] = 40;
}

void mediation::on_room_end() {
  const int here = eng::room_current();
  // The next room must already be recorded in the globals when the room ends, as it decides
  // between moving the banner and hiding it.
  const int next = g().room_next_;
  if (is_banner_room(here) && is_banner_room(next)) {
    if (g().ad) set_banner_position(next);
    return;
  }
  user_event(kHideBanner);
}

void mediation::set_banner_position(int room) {
  if (!is_banner_room(room)) return;
  if (room_spec(room)->banner == BannerPlace::bottom_right)
    ext::ads::banner_set_position(1, 5);
  else
    ext::ads::banner_set_position(3, 4);
  // The glow goes where the extension puts the banner, in window pixels like
  // the banner itself: on a letterboxed window the drawn area's corner
  // (display_w, display_h) is not the window's.
  xx_pad = ext::ads::banner_x();
  yy_pad = ext::ads::banner_y();
  user_event(kShowBanner);
}

void mediation::on_alarm(int n) {
  switch (n) {
    case kAlarmAddBanner:
      if (g().ad) ext::ads::banner_add();
      break;
    case kAlarmPlaceBanner:
      if (!g().ad) break;
      if (!ext::ads::banner_exists()) {
        // Asks for a banner on the next step unless an add is already pending, so a running wait
        // is not cut short. Placing is tried again when the load answer arrives.
        if (alarm[kAlarmAddBanner] <= 0) alarm[kAlarmAddBanner] = 1;
        break;
      }
      set_banner_position(eng::room_current());
      break;
    case kAlarmRemoveBanner:
      sd("REMOVE BANNER");
      ext::ads::banner_remove();
      break;
    case kAlarmLoadInter:
      if (g().ad && int_load != 1) ext::ads::interstitial_load();
      break;
    case kAlarmCoolDown:
      time_inter = 1;
      break;
    default:
      break;
  }
}

void mediation::on_user(int n) {
  switch (n) {
    case kHideBanner:
      sd("SET BANNER VIS 0");
      ext::ads::banner_set_visible(false);
      // The hidden banner is kept for a while, so a quick return to a banner room can show it
      // again; kShowBanner cancels this alarm.
      alarm[kAlarmRemoveBanner] = 25 * kSec;
      break;
    case kShowBanner:
      sd("SET BANNER VIS 1");
      ext::ads::banner_set_visible(true);
      alarm[kAlarmRemoveBanner] = -1;
      break;
    case kShowInter:
      // A request during the cool-down is dropped and the callback is not run, since it runs only
      // from the ad's answers.
      if (!g().ad || time_inter == 0) break;
      if (int_load == 1) {
        eng::audio::pause_all();
        ext::ads::interstitial_show();
      } else {
        // Nothing is ready, so this request shows no ad and merely brings the next load forward to
        // two seconds from now.
        alarm[kAlarmLoadInter] = 2 * kSec;
      }
      break;
    default:
      break;
  }
}

void mediation::run_callback() {
  eng::Instance* who = eng::resolve(cb_obj);
  const int ev = cb_ev;
  // Cleared before the event is sent, so a callback that the event itself registers is not wiped.
  // If the instance is gone, the stored pair is dropped all the same.
  cb_obj = {};
  cb_ev = eng::kNone;
  if (!who) return;
  // The wipe's safety timer is no longer needed once the ad has answered.
  who->alarm[0] = -1;
  who->user_event(ev);
}

// Shared by a closed ad and one that failed to show. int_load must return to 0, or the load alarm
// would skip loading the next ad.
void mediation::after_interstitial() {
  eng::audio::resume_all();
  alarm[kAlarmLoadInter] = 2 * kSec;
  alarm[kAlarmCoolDown] = 30 * kSec;
  int_load = 0;
}

void mediation::on_async(const std::string& kind, const nlohmann::json& map) {
  if (kind != ext::ads::kAsyncKind || !map.is_object()) return;
  if (answer_text(map, "id") != "ad_mediation") return;
  const std::string type = answer_text(map, "type");
  const std::string action = answer_text(map, "action");
  const int sta = answer_sta(map);

  if (type == "inter") {
    if (action == "load") {
      int_load = sta == 1 ? 1 : 0;
      if (int_load == 0) alarm[kAlarmLoadInter] = 15 * kSec;
    } else if (action == "close" && sta == 1) {
      run_callback();
      after_interstitial();
      // Starts the cool-down that the alarm set in after_interstitial ends 30 s later. The failed
      // show below leaves time_inter alone, so another request may follow at once.
      time_inter = 0;
    } else if (action == "show" && sta == 0) {
      // Could not be shown: the game goes on, without a cool-down.
      run_callback();
      after_interstitial();
    }
  } else if (type == "banner") {
    if (action == "load") {
      // A loaded banner is placed 10 frames later; any other answer leads to a new add after 15 s.
      if (sta == 1)
        alarm[kAlarmPlaceBanner] = 10;
      else
        alarm[kAlarmAddBanner] = 15 * kSec;
    } else if (action == "click") {
      send_event(level_category(), {get_metric_name(eng::room_current()), "101_adv_click", run_text()});
    }
  }
}

void mediation::on_draw_gui() {
  if (!ext::ads::banner_on_display()) return;
  // A soft glow around the banner: the grown rectangle filled, then a fringe
  // fading outwards with cut corners.
  const double h = b_width / 320.0;
  const double s = 5.0 * b_width / 320.0;
  const double m = s / 2.0;
  const double L = xx_pad - h, T = yy_pad - h;
  const double R = xx_pad + b_width + h, B = yy_pad + b_height + h;
  const eng::Color c{233, 255, 166};
  auto v = [&](double x, double y, double a) {
    eng::gfx::Vertex p;
    p.x = x;
    p.y = y;
    p.color = c;
    p.alpha = a;
    return p;
  };
  // The first four points fill the rectangle, and the repeated (L, T) moves on to the fringe
  // without a visible triangle. From there the strip runs along the top, right, bottom and left,
  // alternating inner points of alpha 1 with outer ones of 0.2. The last point repeats the first
  // outer one to close the ring, so the order cannot be changed freely.
  const std::vector<eng::gfx::Vertex> strip = {
      v(R, B, 1),         v(L, B, 1),         v(R, T, 1),         v(L, T, 1),         v(L, T, 1),
      v(R + m, T - s, .2), v(R, T, 1),         v(R + s, T - m, .2), v(R, T + 1, 1),     v(R + s, B + m, .2),
      v(R, B, 1),         v(R + m, B + s, .2), v(R - 1, B, 1),     v(L - m, B + s, .2), v(L, B, 1),
      v(L - s, B + m, .2), v(L, B - 1, 1),     v(L - s, T - m, .2), v(L, T, 1),         v(L - m, T - s, .2),
      v(R + m, T - s, .2)};
  eng::gfx::draw_triangle_strip(strip);
}

}  // namespace game
