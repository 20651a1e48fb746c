/*
 * Shows one short message at a time as a persistent GUI instance. toast() clears the showing one
 * and creates a Toast, whose alarm 0 both limits its life and drives the fade in on_draw_gui().
 * The label sprite is made on the first draw and belongs to the instance until on_destroy()
 * deletes it.
 */
#include "extensions/toast.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/platform.h"

namespace ext {
namespace {

class Toast : public eng::Instance {
 public:
  explicit Toast(std::string text) : text_(std::move(text)) {}

  void on_create() override {
    persistent = true;
    alarm[0] = kToastFrames;
  }
  void on_destroy() override {
    if (label_) eng::gfx::sprite_delete(label_);
  }
  void on_alarm(int n) override {
    if (n == 0) destroy();
  }
  void on_draw() override {}
  void on_draw_gui() override {
    // Built on the first GUI draw; a zero id makes this frame draw nothing and the next one try
    // again.
    if (!label_) label_ = eng::gfx::text_to_sprite(text_, text_size(), eng::gfx::window_width() * 3 / 4);
    if (!label_) return;
    const double w = eng::gfx::sprite_width(label_), h = eng::gfx::sprite_height(label_);
    const double pad = text_size() * 0.6;
    const double cx = eng::gfx::window_width() / 2.0;
    const double bottom = eng::gfx::window_height() * 0.85;
    const double x1 = cx - w / 2 - pad, x2 = cx + w / 2 + pad;
    const double y1 = bottom - h - 2 * pad, y2 = bottom;
    // Fade out over the last quarter second.
    const double a = std::clamp(alarm[0] / 15.0, 0.0, 1.0);
    rounded_box(x1, y1, x2, y2, pad, a * 0.8);
    eng::gfx::draw_sprite(label_, {0, x1 + pad, y1 + pad, 1, 1, 0, eng::kWhite, a});
  }

  const std::string& text() const { return text_; }

 private:
  // 18 at 160 dpi, so 36 at 320 dpi; low densities stop at 14.
  int text_size() const { return std::max(14, static_cast<int>(eng::platform::display_dpi() / 160.0 * 18)); }

  // One fan of triangles, so the box has the same opacity everywhere.
  static void rounded_box(double x1, double y1, double x2, double y2, double r, double alpha) {
    // A radius above half a side would make the corner arcs overlap.
    r = std::min({r, (x2 - x1) / 2, (y2 - y1) / 2});
    const eng::Color c{24, 24, 28};
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double corners[4][3] = {{x2 - r, y2 - r, 0}, {x1 + r, y2 - r, 90}, {x1 + r, y1 + r, 180}, {x2 - r, y1 + r, 270}};
    std::vector<eng::gfx::Vertex> rim;
    for (const auto& k : corners)
      for (int i = 0; i <= 6; ++i) {
        // Seven points per corner, 15 degrees apart. With y growing downwards, 0 to 90 degrees
        // rounds the bottom right corner, and the four arcs follow each other round the box.
        const double a = (k[2] + i * 15) * 3.14159265358979 / 180;
        rim.push_back({k[0] + r * std::cos(a), k[1] + r * std::sin(a), 0, 0, c, alpha});
      }
    std::vector<eng::gfx::Vertex> tris;
    for (size_t i = 0; i < rim.size(); ++i) {
      tris.push_back({cx, cy, 0, 0, c, alpha});
      tris.push_back(rim[i]);
      // The modulo joins the last of the 28 rim points to the first, closing the fan.
      tris.push_back(rim[(i + 1) % rim.size()]);
    }
    eng::gfx::draw_triangles(tris);
  }

  std::string text_;
  eng::SpriteId label_{};
};

}  // namespace

void toast(const std::string& text) {
  toast_clear();
  // An empty text therefore just removes the showing toast.
  if (text.empty()) return;
  eng::instance_create_depth<Toast>(0, 0, -1000000, text);
}

std::string toast_text() {
  Toast* t = eng::instance_first<Toast>();
  return t ? t->text() : std::string();
}

void toast_clear() { eng::instance_destroy_all<Toast>(); }

}  // namespace ext
