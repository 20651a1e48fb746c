/*
 * Simulates an ad network with one banner and one interstitial, both kept in a single State shared
 * by the free functions and AdLayer. A load call queues a Pending entry whose outcome is already
 * drawn; AdLayer counts it down in on_begin_step, moves the state on and posts the answer, so
 * loads stand still while no layer exists. The same instance tests finger 0 against the ads and
 * draws them in on_draw_gui. init must run before loads or shows do anything, and an interstitial
 * must be loaded again for each show.
 */
#include "extensions/ads.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "extensions/config.h"

namespace ext::ads {
namespace {

enum class Corner { top_left, bottom_right };
enum class InterState { none, loading, loaded, showing };

struct Pending {
  bool banner = false;  // else interstitial
  int frames_left = 0;
  bool filled = false;
};

// shutdown assigns a fresh State, so the defaults here are also what queries return before init
// and after shutdown.
struct State {
  bool initialised = false;
  std::string key;
  double banner_fill = 1, inter_fill = 1;
  int banner_delay = 30, inter_delay = 60, inter_close_frames = 5 * eng::kFps;

  bool banner_loading = false, banner_loaded = false, banner_visible = false;
  Corner corner = Corner::top_left;
  InterState inter = InterState::none;
  int inter_frames_left = 0;
  std::vector<Pending> pending;
  eng::Handle layer{};
};

State& st() {
  static State s;
  return s;
}

// Window pixels per density-independent pixel: 1 at 160 dpi, 2 at 320 dpi.
double dp() { return eng::platform::display_dpi() / 160.0; }

void answer(const char* type, const char* action, int sta) {
  eng::post_async(kAsyncKind, {{"id", "ad_mediation"}, {"type", type}, {"action", action}, {"sta", sta}});
}

bool fills(double rate) { return eng::platform::random(1.0) < rate; }

class AdLayer : public eng::Instance {
 public:
  void on_create() override { persistent = true; }

  void on_begin_step() override {
    State& s = st();
    // Network answers that are due.
    for (size_t i = 0; i < s.pending.size();) {
      Pending& p = s.pending[i];
      // A delay of 30 is answered on the 30th step that counts it, a delay of 1 on the first.
      if (--p.frames_left > 0) {
        ++i;
        continue;
      }
      // Copied first because erase invalidates p. The index stays put afterwards, as the next
      // entry has moved into slot i.
      Pending done = p;
      s.pending.erase(s.pending.begin() + static_cast<long>(i));
      if (done.banner) {
        s.banner_loading = false;
        s.banner_loaded = done.filled;
        answer("banner", "load", done.filled ? 1 : 0);
      } else if (s.inter == InterState::loading) {
        s.inter = done.filled ? InterState::loaded : InterState::none;
        answer("inter", "load", done.filled ? 1 : 0);
      }
    }

    const eng::input::Finger& f = eng::input::finger(0);
    if (s.inter == InterState::showing) {
      double cx, cy, cs;
      interstitial_close_box(&cx, &cy, &cs);
      const bool on_close = f.wx >= cx && f.wx <= cx + cs && f.wy >= cy && f.wy <= cy + cs;
      if (f.pressed && !on_close) answer("inter", "click", 1);
      // The countdown is skipped when the tap already closes the ad, so one step posts a single
      // close. A tap on the body in the last frame posts click, then close.
      if ((f.pressed && on_close) || --s.inter_frames_left <= 0) close_interstitial();
      // Without this return, the press that closed the interstitial could also count as a click on
      // a banner uncovered in the same step.
      return;
    }
    if (f.pressed && banner_on_display()) {
      const double bx = banner_x(), by = banner_y();
      if (f.wx >= bx && f.wx < bx + banner_width() && f.wy >= by && f.wy < by + banner_height())
        answer("banner", "click", 1);
    }
  }

  void on_draw() override {}

  void on_draw_gui() override {
    State& s = st();
    if (banner_on_display()) draw_banner();
    if (s.inter == InterState::showing) draw_interstitial();
  }

  void on_destroy() override {
    for (eng::SpriteId* l : {&banner_label_, &inter_label_})
      if (*l) eng::gfx::sprite_delete(*l);
  }

 private:
  static void close_interstitial() {
    st().inter = InterState::none;
    answer("inter", "close", 1);
  }

  void draw_label(eng::SpriteId* label, const char* text, int size, double cx, double cy) {
    // Built on first use and kept until on_destroy, so the size from that first call stays. If no
    // sprite came back, the next draw tries again.
    if (!*label) *label = eng::gfx::text_to_sprite(text, size);
    if (!*label) return;
    eng::gfx::draw_sprite(*label, {0, cx - eng::gfx::sprite_width(*label) / 2.0,
                                   cy - eng::gfx::sprite_height(*label) / 2.0, 1, 1, 0, eng::Color{40, 40, 40}, 1});
  }

  void draw_banner() {
    const double x = banner_x(), y = banner_y(), w = banner_width(), h = banner_height();
    eng::gfx::set_alpha(1);
    eng::gfx::set_color(eng::Color{250, 250, 240});
    eng::gfx::draw_rectangle(x, y, x + w, y + h, false);
    eng::gfx::set_color(eng::Color{90, 140, 60});
    eng::gfx::draw_rectangle(x, y, x + w - 1, y + h - 1, true);
    draw_label(&banner_label_, "Test banner ad", std::max(10, static_cast<int>(16 * dp())), x + w / 2, y + h / 2);
    eng::gfx::set_color(eng::kWhite);
  }

  void draw_interstitial() {
    const double W = eng::gfx::window_width(), H = eng::gfx::window_height();
    eng::gfx::set_alpha(1);
    eng::gfx::set_color(eng::Color{20, 30, 60});
    eng::gfx::draw_rectangle(0, 0, W, H, false);
    eng::gfx::set_color(eng::Color{235, 240, 250});
    eng::gfx::draw_rectangle(W * 0.15, H * 0.2, W * 0.85, H * 0.8, false);
    draw_label(&inter_label_, "Test interstitial ad", std::max(14, static_cast<int>(28 * dp())), W / 2, H / 2);
    double cx, cy, cs;
    interstitial_close_box(&cx, &cy, &cs);
    eng::gfx::set_color(eng::Color{230, 230, 230});
    eng::gfx::draw_circle(cx + cs / 2, cy + cs / 2, cs / 2, false);
    eng::gfx::set_color(eng::Color{30, 30, 30});
    // The cross is inset by 30 percent: for a box of 44 its strokes run from 13.2 to 30.8.
    const double m = cs * 0.3;
    eng::gfx::draw_line(cx + m, cy + m, cx + cs - m, cy + cs - m, std::max(2.0, 3 * dp()));
    eng::gfx::draw_line(cx + cs - m, cy + m, cx + m, cy + cs - m, std::max(2.0, 3 * dp()));
    eng::gfx::set_color(eng::kWhite);
  }

  eng::SpriteId banner_label_{}, inter_label_{};
};

// The drawing and ticking instance; made again when a world reset took it.
void ensure_layer() {
  State& s = st();
  if (!s.initialised) return;
  if (eng::resolve(s.layer)) return;
  s.layer = eng::instance_create_depth<AdLayer>(0, 0, -2000000000)->id();
}

// Callers set their loading state first; this adds the countdown. The layer is checked here
// because nothing else works through the queue. The fill is drawn now rather than when the answer
// falls due, so random numbers are used in the order of the requests.
void request(bool banner) {
  State& s = st();
  ensure_layer();
  Pending p;
  p.banner = banner;
  p.frames_left = std::max(1, banner ? s.banner_delay : s.inter_delay);
  p.filled = fills(banner ? s.banner_fill : s.inter_fill);
  s.pending.push_back(p);
}

}  // namespace

void init(const std::string& key, const std::string& /*extra*/) {
  // Starting again drops the old layer, queued loads and ad states before new settings are read.
  shutdown();
  State& s = st();
  const nlohmann::json cfg = read_config("ads.json");
  auto text = [&](const char* k) {
    auto it = cfg.find(k);
    return it != cfg.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  // A key passed in wins over the configured one; a missing or non-text entry leaves it empty,
  // which the log line below reports.
  s.key = !key.empty() ? key
                       : text(eng::platform::os_type() == eng::platform::Os::ios ? "app_key_ios" : "app_key_other");
  // Every number within its meaningful range before any cast: a minute at
  // most for a load, ten for an interstitial to close.
  constexpr double kMaxLoadFrames = 60.0 * eng::kFps, kMaxCloseSeconds = 600;
  s.banner_fill = config_number(cfg, "banner_fill_rate", 1, 0, 1);
  s.inter_fill = config_number(cfg, "interstitial_fill_rate", 1, 0, 1);
  s.banner_delay = static_cast<int>(config_number(cfg, "banner_load_frames", 30, 1, kMaxLoadFrames));
  s.inter_delay = static_cast<int>(config_number(cfg, "interstitial_load_frames", 60, 1, kMaxLoadFrames));
  // At least one frame, so a setting of 0 seconds closes the ad on the first step that counts it
  // down.
  s.inter_close_frames = static_cast<int>(
      std::max(1.0, config_number(cfg, "interstitial_close_seconds", 5, 0, kMaxCloseSeconds) * eng::kFps));
  // Must be set before ensure_layer, which returns early without it.
  s.initialised = true;
  // The key is an account value: log only whether there is one.
  eng::platform::log_line(std::string("ads: started ") + (s.key.empty() ? "without an application key" : "with the configured application key"));
  ensure_layer();
}

void shutdown() {
  State& s = st();
  // The layer goes first, since resetting the state also clears the handle needed to find it.
  if (eng::Instance* i = eng::resolve(s.layer)) i->destroy();
  s = State{};
}

bool initialised() { return st().initialised; }
const std::string& app_key() { return st().key; }

double banner_width() { return std::round(320 * dp()); }
double banner_height() { return std::round(50 * dp()); }

void banner_add() {
  State& s = st();
  if (!s.initialised || s.banner_loading) return;
  // A banner already loaded stays up during a new load; the answer then overwrites banner_loaded,
  // so a no-fill takes it away.
  s.banner_loading = true;
  request(true);
}

bool banner_exists() { return st().banner_loaded; }

void banner_set_position(int a, int b) {
  State& s = st();
  // Each pair works in either order; with any other pair the corner stays as it was.
  if ((a == 1 && b == 5) || (a == 5 && b == 1))
    s.corner = Corner::bottom_right;
  else if ((a == 3 && b == 4) || (a == 4 && b == 3))
    s.corner = Corner::top_left;
}

void banner_set_visible(bool visible) { st().banner_visible = visible; }

bool banner_on_display() {
  const State& s = st();
  return s.initialised && s.banner_loaded && s.banner_visible && s.inter != InterState::showing;
}

// Dropping queued banner loads means a load under way posts no answer and cannot bring the banner
// back. Visibility is cleared too, so it must be set again for the next banner; the corner is
// kept.
void banner_remove() {
  State& s = st();
  s.banner_loaded = s.banner_loading = s.banner_visible = false;
  std::erase_if(s.pending, [](const Pending& p) { return p.banner; });
}

double banner_x() {
  // Worked out from the current window on each call: at 160 dpi, a window 800 wide puts the left
  // edge at 480.
  return st().corner == Corner::bottom_right ? eng::gfx::window_width() - banner_width() : 0;
}
double banner_y() {
  return st().corner == Corner::bottom_right ? eng::gfx::window_height() - banner_height() : 0;
}

void interstitial_load() {
  State& s = st();
  if (!s.initialised) return;
  // Loading again while one is ready is allowed, but it gives up the ready ad: until the new
  // answer arrives, interstitial_show answers 0.
  if (s.inter == InterState::loading || s.inter == InterState::showing) return;
  s.inter = InterState::loading;
  request(false);
}

bool interstitial_loaded() { return st().inter == InterState::loaded; }

void interstitial_show() {
  State& s = st();
  if (!s.initialised) return;
  if (s.inter != InterState::loaded) {
    answer("inter", "show", 0);
    return;
  }
  // The layer may have gone since the load, and without it the ad would be neither drawn, counted
  // down nor closed.
  ensure_layer();
  s.inter = InterState::showing;
  s.inter_frames_left = s.inter_close_frames;
  answer("inter", "show", 1);
}

bool interstitial_showing() { return st().inter == InterState::showing; }

// Used for both the hit test and the drawing, so the two agree. At 160 dpi in a window 800 wide:
// size 44, left 744, top 12.
void interstitial_close_box(double* x, double* y, double* size) {
  const double s = std::round(44 * dp()), margin = std::round(12 * dp());
  *size = s;
  *x = eng::gfx::window_width() - margin - s;
  *y = margin;
}

}  // namespace ext::ads
