/*
 * Runs the engine headless from test code: it builds a runner on a data directory, feeds it
 * scripted input and reads back what happened. Input calls queue events stamped with the current
 * frame number, and time advances only when `frames` steps the runner. Results come from global
 * engine state, from the runner's trace and from files in the data directory.
 */
#include "engine/testing.h"

#include <fstream>
#include <random>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/frame_loop.h"

namespace eng::testing {

namespace fs = std::filesystem;

Driver::Driver(GameInstall install, std::vector<std::string> args) {
  bool has_dir = false;
  // The scan doesn't stop at the first match, so the last `--data-dir` wins, matching no further
  // than the second-last argument because a value must follow.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--data-dir") has_dir = true, data_dir_ = args[i + 1];
  if (!has_dir) {
    std::random_device rd;
    data_dir_ = fs::temp_directory_path() / ("dino-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(data_dir_);
    own_dir_ = true;
    args.push_back("--data-dir");
    args.push_back(data_dir_.string());
  }
  args.push_back("--headless");
  std::string err;
  auto opts = parse_args(args, &err);
  if (!opts) throw std::runtime_error("bad driver flags: " + err);
  runner_ = std::make_unique<Runner>(std::move(*opts), std::move(install));
}

Driver::~Driver() {
  // The runner goes first, so it is destroyed before its directory is deleted. The `error_code`
  // overload keeps a failed delete from throwing out of the destructor.
  runner_.reset();
  if (own_dir_) {
    std::error_code ec;
    fs::remove_all(data_dir_, ec);
  }
}

// Returns the steps completed; a smaller number than `n` means `step` returned false and ended the
// run early.
int Driver::frames(int n) {
  int done = 0;
  for (; done < n; ++done)
    if (!runner_->step()) break;
  return done;
}

static ScriptEvent ev(ScriptEvent::Kind k, int finger, double x, double y) {
  ScriptEvent e;
  e.frame = static_cast<int64_t>(frame_number());
  e.kind = k;
  e.finger = finger;
  e.x = x;
  e.y = y;
  return e;
}

void Driver::down(int f, double x, double y) { runner_->queue(ev(ScriptEvent::down, f, x, y)); }
void Driver::move(int f, double x, double y) { runner_->queue(ev(ScriptEvent::move, f, x, y)); }
void Driver::up(int f, double x, double y) { runner_->queue(ev(ScriptEvent::up, f, x, y)); }

void Driver::tap(double x, double y) {
  // The two frames between press and release let the game run with the finger held; without them
  // both events would carry the same frame number.
  down(0, x, y);
  frames(2);
  up(0, x, y);
  frames(1);
}

void Driver::drag(double x1, double y1, double x2, double y2, int steps) {
  down(0, x1, y1);
  frames(1);
  for (int i = 1; i <= steps; ++i) {
    // With 4 steps from x 0 to 100 the moves land on 25, 50, 75 and 100, so the last one already
    // sits at the release point.
    double t = static_cast<double>(i) / steps;
    move(0, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
    frames(1);
  }
  up(0, x2, y2);
  frames(1);
}

void Driver::back() {
  ScriptEvent e = ev(ScriptEvent::back, 0, 0, 0);
  runner_->queue(e);
}

void Driver::key(const std::string& name) {
  ScriptEvent e = ev(ScriptEvent::key_press, 0, 0, 0);
  e.key = name;
  runner_->queue(e);
}

// Maps linearly from the view rectangle to the app surface's place in the window. With a view at
// left 100, width 200, and a surface at left 0, width 400, room x 150 becomes 50 / 200 * 400 =
// 100.
std::pair<double, double> Driver::room_to_window(double rx, double ry) const {
  Rect v = gfx::view_rect();
  Rect a = gfx::app_surface_window_rect();
  double wx = a.left + (rx - v.left) / v.width() * a.width();
  double wy = a.top + (ry - v.top) / v.height() * a.height();
  return {wx, wy};
}

int Driver::room() const { return room_current(); }
std::string Driver::room_name() const { return eng::room_name(room_current()); }

std::optional<storage::Map> Driver::save(const std::string& file_name) const {
  auto bytes = storage::read_file(data_dir_ / file_name);
  if (!bytes) return std::nullopt;
  return storage::decode_map(*bytes);
}

// A missing file gives an empty list. Parsing runs with exceptions off, so a malformed line is
// kept as a discarded JSON value instead of throwing.
std::vector<nlohmann::json> Driver::analytics() const {
  std::vector<nlohmann::json> out;
  std::ifstream f(data_dir_ / "analytics.jsonl");
  for (std::string line; std::getline(f, line);)
    if (!line.empty()) out.push_back(nlohmann::json::parse(line, nullptr, false));
  return out;
}

std::vector<std::string> Driver::sounds_started() const {
  std::vector<std::string> out;
  for (const auto& j : runner_->trace())
    if (j.contains("sound")) out.push_back(j["sound"].get<std::string>());
  return out;
}

std::vector<uint8_t> Driver::screen() const { return gfx::window_pixels(); }

uint32_t Driver::screen_pixel(int x, int y) const {
  auto px = gfx::window_pixels();
  int w = gfx::window_width();
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
  if (i + 3 >= px.size()) return 0;
  // Reorders four bytes into alpha-first form: bytes 10 20 30 FF (hex) give 0xFF102030.
  return (uint32_t(px[i + 3]) << 24) | (uint32_t(px[i]) << 16) | (uint32_t(px[i + 1]) << 8) | px[i + 2];
}

}  // namespace eng::testing
