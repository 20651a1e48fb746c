/*
 * Reads the promotion list from its configuration into one static state and steps through it in a
 * circle. init() replaces that state and posts its answer; current() then advances the index, and
 * the queries for life, pause, link and image read the entry it chose. Until current() has picked
 * one, they return fixed defaults.
 */
#include "extensions/promo.h"

#include <vector>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/storage.h"
#include "extensions/ads.h"
#include "extensions/config.h"

namespace ext::promo {
namespace {

struct Promo {
  std::string name, image, link;
  double life = 5, pause = 10;
};

struct State {
  bool initialised = false;
  std::vector<Promo> promos;
  int current = -1;
  std::string default_url;
};

State& st() {
  static State s;
  return s;
}

// The pointer refers into the promos vector, so it must not be kept across init() or shutdown(),
// which replace the state.
const Promo* now() {
  const State& s = st();
  return s.current >= 0 && s.current < static_cast<int>(s.promos.size()) ? &s.promos[s.current] : nullptr;
}

}  // namespace

bool link_allowed(const std::string& url) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f || c == '\\') return false;
  for (const char* scheme : {"https://", "market://", "itms-apps://", "itms-appss://"}) {
    const std::string p = scheme;
    if (url.size() > p.size() && url.compare(0, p.size(), p) == 0) return true;
  }
  return false;
}

void init(int) {
  State& s = st();
  s = State{};
  const nlohmann::json cfg = read_config("promo.json");
  const std::string def = config_text(cfg, "default_url");
  s.default_url = link_allowed(def) ? def : std::string();
  if (cfg.contains("promos") && cfg["promos"].is_array()) {
    for (const auto& e : cfg["promos"]) {
      if (!e.is_object()) continue;
      Promo p;
      p.name = config_text(e, "name");
      p.image = config_text(e, "image");
      p.link = config_text(e, "link");
      // Seconds, kept within an hour (a wrong kind of value counts as missing).
      p.life = config_number(e, "life", 5, 0, 3600);
      p.pause = config_number(e, "pause", 10, 0, 3600);
      // The clamp above lets 0 through for both numbers: a life of 0 drops the entry here, a pause
      // of 0 is fine.
      if (p.name.empty() || p.name == "empty_promo" || !link_allowed(p.link) || !(p.life > 0) || !(p.pause >= 0) ||
          !eng::storage::assets::valid_path(p.image)) {
        eng::platform::log_line("promo: entry refused: " + p.name);
        continue;
      }
      s.promos.push_back(p);
    }
  }
  s.initialised = true;
  // Posted even when no entry was accepted; validate() tells the two cases apart.
  eng::post_async(kAsyncKind, {{"id", "IPromo"}});
}

void shutdown() { st() = State{}; }

bool validate() { return st().initialised && !st().promos.empty(); }

std::string current() {
  State& s = st();
  if (!validate()) {
    s.current = -1;
    return "empty_promo";
  }
  // Starting from -1, three promotions give 0, 1, 2, 0. The size is not zero here, because
  // validate() has returned true.
  s.current = (s.current + 1) % static_cast<int>(s.promos.size());
  return s.promos[s.current].name;
}

double life() { return now() ? now()->life : 5; }
double pause() { return now() ? now()->pause : 10; }
std::string link() { return now() ? now()->link : st().default_url; }
std::string image() { return now() ? now()->image : std::string(); }

eng::SpriteId icon(const std::string& image) {
  eng::SpriteId s = image.empty() ? eng::SpriteId{} : eng::gfx::sprite_load(image);
  return s ? s : eng::gfx::sprite_placeholder();
}

bool ad_playing() { return ads::interstitial_showing(); }

const std::string& default_url() { return st().default_url; }

}  // namespace ext::promo
