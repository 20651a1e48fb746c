// Cross-promotion: promotions of our other apps, from "config/promo.json":
//   {"default_url": "https://...",
//    "promos": [{"name": "...", "image": "promo/x.png", "link": "https://...",
//                "life": 5, "pause": 10}, ...]}
// Only https links and store links ("market://", "itms-apps://",
// "itms-appss://") are accepted; other entries are dropped when read.
//
// init() answers once, as an asynchronous event of kind "promo":
//   {"id":"IPromo"}
#pragma once

#include <string>

#include "engine/types.h"

namespace ext::promo {

inline constexpr const char* kAsyncKind = "promo";

void init(int unused = 0);
void shutdown();

// True for a link a tap may open.
bool link_allowed(const std::string& url);

// True when a promotion can be shown.
bool validate();
// Moves to the next promotion (round robin) and returns its name, or
// "empty_promo" when there is none. The queries below describe it.
std::string current();
double life();   // seconds on screen
double pause();  // seconds before the next one
std::string link();
std::string image();  // asset path of its picture
// A sprite made from an image path; the caller owns it and deletes it (the
// placeholder picture when the file cannot be read; deleting it is a no-op).
eng::SpriteId icon(const std::string& image);
// True while an ad of ours plays (an interstitial shows).
bool ad_playing();
// The web page opened when no promotion gives a link.
const std::string& default_url();

}  // namespace ext::promo
