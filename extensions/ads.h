// Ad mediation: banners and interstitials from our own simulated ad network.
//
// Every answer arrives later as an asynchronous event of kind "ads" (never
// inside the call), with the map
//   {"id":"ad_mediation", "type":"banner"|"inter", "action":..., "sta":N}
//   banner load   sta 1 loaded, 0 no fill
//   banner click  sta 1, the banner was tapped
//   inter  load   sta 1 loaded, 0 no fill
//   inter  show   sta 1 shown, 0 could not be shown (nothing loaded)
//   inter  close  sta 1, the shown interstitial was closed
//   inter  click  sta 1, the interstitial's body was tapped
//
// Settings come from "config/ads.json": "app_key_ios", "app_key_other",
// "banner_fill_rate" and "interstitial_fill_rate" (0..1),
// "banner_load_frames" and "interstitial_load_frames" (answer delays),
// "interstitial_close_seconds" (how long a shown interstitial stays). Whether
// a load fills is drawn from the engine's seeded random numbers, so a run
// with a fixed seed gets the same answers.
//
// The banner and the interstitial are drawn in the GUI layer by a persistent
// instance of this layer at a very low depth. While an interstitial shows it
// takes finger 0 itself (a tap on its close mark closes it); the touch
// dispatcher should hand no touch to the game while interstitial_showing().
#pragma once

#include <string>

namespace ext::ads {

inline constexpr const char* kAsyncKind = "ads";

// Reads the configuration and starts the layer. An empty `app_key` takes the
// configured key of the running system (iOS or every other one). `extra` is
// accepted and unused.
void init(const std::string& app_key = "", const std::string& extra = "");
void shutdown();
bool initialised();
const std::string& app_key();

// Banner size in window pixels: 320 x 50 density-independent pixels.
double banner_width();
double banner_height();

void banner_add();      // answers banner load
bool banner_exists();   // loaded and available for placing
// (1, 5) = bottom-right, (3, 4) = top-left; other pairs are ignored.
void banner_set_position(int code_a, int code_b);
void banner_set_visible(bool visible);
// True while the banner is really on screen (loaded, visible, not covered by
// an interstitial).
bool banner_on_display();
void banner_remove();
// Top-left corner of the banner in window pixels, where it is placed.
double banner_x();
double banner_y();

void interstitial_load();  // answers inter load
bool interstitial_loaded();
void interstitial_show();  // answers inter show, later inter close
bool interstitial_showing();
// Window-pixel box of the interstitial's close mark (left, top, size).
void interstitial_close_box(double* x, double* y, double* size);

}  // namespace ext::ads
