/*
 * Small helpers without state of their own: they turn values into text, write debug lines,
 * interpolate and ease numbers, pick at random, fit pictures and text into boxes, and read or
 * write whole text files. The numeric helpers clamp their input or return a neutral value for
 * empty or sizeless input, so callers need few checks. Text measuring and drawing use whatever
 * font is current, so the font has to be set before the call.
 */
#include "shell/kit/kit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "engine/draw.h"
#include "engine/platform.h"
#include "engine/storage.h"
#include "extensions/crashlog.h"
#include "shell/core/globals.h"

namespace game {

std::string text_form(double v) {
  if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
  // The 1e15 limit keeps the cast well inside the range of long long. So 3.0 gives "3" and 0.25
  // gives "0.25", while 1e15 itself goes to the shortest form below and gives "1e+15".
  if (v == std::floor(v) && std::fabs(v) < 1e15) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    return std::string(buf, end);
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, end);
}

std::string text_form(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  // Numbers pass through double, so an integer beyond 2^53 can lose its last digits. A boolean,
  // array or object reaches the throw.
  if (v.is_number()) return text_form(v.get<double>());
  if (v.is_null()) return "";
  throw std::invalid_argument("no text form for " + std::string(v.type_name()));
}

// ordered_json is a type of its own with the same rules as the json overload above; a change to
// one belongs in both.
std::string text_form(const nlohmann::ordered_json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return text_form(v.get<double>());
  if (v.is_null()) return "";
  throw std::invalid_argument("no text form for " + std::string(v.type_name()));
}

void sd(const std::string& line) { eng::platform::log_line(line); }

void dlog_line(const std::string& line) {
  eng::platform::log_line(line);
  ext::crash_log(line);
}

// For example, lecf(10, 20, 15) gives 0.5. With a equal to b, a v of the same value would pass
// both tests and divide 0 by 0.
double lecf(double a, double b, double v) {
  if (v < a) return 0;
  if (v > b) return 1;
  return (v - a) / (b - a);
}

double array_lval(const std::vector<double>& values, double pos) {
  // This must come before size() - 1, which would wrap around to a huge number for an empty array.
  if (values.empty()) return 0;
  const double last = static_cast<double>(values.size() - 1);
  pos = std::clamp(pos, 0.0, last);
  const auto i = static_cast<size_t>(std::floor(pos));
  // At the last position there is no right neighbour to read. Otherwise the result lies between
  // two elements: {10, 20, 40} at 1.5 gives i = 1, f = 0.5 and so 30.
  if (i + 1 >= values.size()) return values.back();
  const double f = pos - static_cast<double>(i);
  return values[i] + (values[i + 1] - values[i]) * f;
}

double get_pos_easing_anim(int curve, double p) {
  p = std::clamp(p, 0.0, 1.0);
  // Halfway, at p = 0.5, curve 1 gives 0.25, curve 2 gives 0.5 and curve 3 gives 0.75. An unknown
  // curve number counts as linear.
  switch (curve) {
    case 1: return p * p;
    case 2: return (1 - std::cos(p * std::numbers::pi)) / 2;
    case 3: return 1 - (1 - p) * (1 - p);
    default: return p;
  }
}

// The drawn area only: letterbox bars are no part of the game's screen.
eng::SpriteId screen_to_sprite() { return eng::gfx::sprite_from_screen(eng::gfx::app_surface_window_rect()); }

double sprite_scale_box(double w, double h, eng::SpriteId sprite) {
  const double sw = eng::gfx::sprite_width(sprite), sh = eng::gfx::sprite_height(sprite);
  if (sw <= 0 || sh <= 0) return 1;
  // The tighter side decides: a 200 x 100 sprite in a 100 x 100 box gives 0.5. A small sprite
  // gives a scale above 1.
  return std::min(w / sw, h / sh);
}

void shuffle(std::vector<int>& values) {
  // Each step swaps the last open place with one drawn from 0 to i. The draw has to include i
  // itself, or no value could stay where it is and some orders would never come up.
  for (int i = static_cast<int>(values.size()) - 1; i > 0; --i)
    std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(eng::platform::irandom(i))]);
}

std::string one_of(const std::string& prefix, int n) {
  return prefix + std::to_string(eng::platform::irandom_range(1, n));
}

eng::FontId font0() { return eng::gfx::font_load("font0", 28); }
eng::FontId fnt_default() { return eng::gfx::font_load("fnt_default", 36); }

double text_scale_box(double w, double h, const std::string& text) {
  const eng::Vec2 size = eng::gfx::text_size(text);
  if (size.x <= 0 || size.y <= 0) return 1;
  return std::min(w / size.x, h / size.y);
}

void draw_text_outline_t(double x, double y, const std::string& text, eng::Color color, eng::Color outline,
                         double scale, double angle) {
  std::string lines = text;
  std::replace(lines.begin(), lines.end(), '#', '\n');
  eng::gfx::set_color(outline);
  // The outline goes first so that the text covers its middle. The offsets are neither scaled nor
  // turned, so the outline keeps its width at every scale.
  for (auto [dx, dy] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}})
    eng::gfx::draw_text(x + dx, y + dy, lines, scale, scale, angle);
  eng::gfx::set_color(color);
  eng::gfx::draw_text(x, y, lines, scale, scale, angle);
}

void set_setting() {
  // The values are read from the globals at this moment, so a caller changes those first and calls
  // this afterwards.
  const Globals& s = g();
  save_setting({{"sound", s.sound}, {"music", s.music}, {"lang", s.current_mod}});
}

std::string get_project_dir() {
#ifdef GAME_SOURCE_DIR
  return GAME_SOURCE_DIR;
#else
  const char* env = std::getenv("GAME_SOURCE_DIR");
  return env ? env : "";
#endif
}

std::string file_read_text(const std::string& path) {
  // Binary mode keeps "\r\n" as it is in the file; text_read_lines takes the "\r" off later.
  std::ifstream f(path, std::ios::binary);
  if (!f) return "";
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool file_write_text(const std::string& path, const std::string& text) {
  return eng::storage::write_file_atomic(path, text);
}

std::vector<std::string> text_read_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    // Without this break, npos + 1 would wrap to 0 and the loop would read the text from its start
    // again, without end. As an example, "a\r\n\nb" gives "a", "" and "b".
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::string text_write_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

}  // namespace game
