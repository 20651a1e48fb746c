/*
 * Runs the game from the command line: parse_args turns the flags into options, and a Runner
 * brings up the services, drives the frames and reports at the end. Its constructor calls start,
 * which installs the frame hooks; step then calls frame(), and the hooks feed input, time the
 * update and the drawing, and present. Scripted events wait in script_, sorted by frame, until the
 * input hook injects them. The hooks and step fill timing vectors indexed by frame, which stats
 * combines per room. Failures are kept in error_, which run turns into an exit code.
 */
#include "engine/runner.h"

#include <SDL.h>
#include <sys/resource.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/audio.h"
#include "engine/core.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/particles.h"
#include "engine/platform.h"
#include "engine/storage.h"
#include "engine/text.h"
#include "engine/frame_loop.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// A copy of the options for run_options(); it holds defaults until a Runner has started fully.
RunOptions g_run_options;
std::function<void()> g_input_source;

// Accepts the text only if the number reaches its end, so "12x" fails. out is left untouched on
// failure.
bool parse_int(const std::string& s, int64_t* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0') return false;
  *out = v;
  return true;
}

bool parse_num(const std::string& s, double* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end != '\0') return false;
  *out = v;
  return true;
}

// Frames after a room change before the freed heap is handed back (past the
// transitions, so their frames do not pay for it).
constexpr int kTrimDelayFrames = 40;

// Returns the allocator's free memory to the system: a room change frees a
// whole room at once, which the allocator would otherwise keep.
void release_free_heap() {
#if defined(__GLIBC__)
  // The 0 asks for no extra free space to be kept at the top of the heap.
  malloc_trim(0);
#endif
}

// Uses the steady clock, so a change of the wall clock cannot disturb the timings.
uint64_t now_us() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Nearest-rank percentile, on a copy because it sorts. For five values the median is ceil(2.5) - 1
// = index 2; for ten values p99 is index 9, the largest.
double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t k = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(k, v.size() - 1)];
}

double mean(const std::vector<double>& v) {
  if (v.empty()) return 0;
  double s = 0;
  for (double d : v) s += d;
  return s / static_cast<double>(v.size());
}

// Where the generated assets are when no --assets is given: beside the binary.
std::string default_assets_dir() {
  if (const char* env = std::getenv("GAME_ASSETS")) return env;
  char* base = SDL_GetBasePath();
  // SDL's base path ends with a separator, so the folder name can be appended directly.
  std::string dir = base ? std::string(base) + "assets" : "assets";
  SDL_free(base);
  return dir;
}

// A path given on the command line, taken from the folder the command was
// started in.
std::string absolute_path(const std::string& p) {
  // Empty stays empty because it means that the flag was not given.
  if (p.empty()) return p;
  std::error_code ec;
  fs::path abs = fs::absolute(fs::path(p), ec);
  return ec ? p : abs.lexically_normal().string();
}

bool is_back_key(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return n == "escape" || n == "backspace" || n == "ac back";
}

}  // namespace

std::string usage_text() {
  return "usage: game [flags]\n"
         "  --headless            offscreen video, no audio device, frames as fast as they can run\n"
         "  --frames N            stop after N frames\n"
         "  --window WxH          window size in pixels (default 1280x720)\n"
         "  --data-dir DIR        save directory (default: the per-user data folder)\n"
         "  --assets DIR          asset folder (default: the generated assets beside the binary)\n"
         "  --os NAME             windows, android, ios or linux instead of the real system\n"
         "  --system-lang CODE    system language instead of the real one (en, ru, ...)\n"
         "  --net on|off          network state\n"
         "  --seed N              random seed (same seed and input, same run)\n"
         "  --dpi X[xY]           display density in dots per inch (x, and y when it differs)\n"
         "  --input FILE          scripted input: F down|move|up K X Y, F tap X Y, F back, F key NAME\n"
         "  --screenshot F:PATH   write frame F (below --frames) as PNG (repeatable)\n"
         "  --trace FILE          one JSON line per room entered and per sound started\n"
         "  --stats               print frame times and peak memory at exit, in all and per room\n"
         "  --stats-json FILE     write the same statistics as JSON at exit\n"
         "  --stats-finish        wait for the GPU at the end of every frame (draw times are the work)\n"
         "  --print-save FILE     print a save file's map as JSON and exit\n"
         "  --autoplay            testing aid: the game plays itself by touch, stage after stage\n"
         "  --autoplay-stages A-B as --autoplay, from stage A until stage B is finished\n"
         "  --verbose             also echo the debug log to stderr\n"
         "  --help                print this and exit\n"
         "Relative paths are taken from the folder the command was started in.\n";
}

// Stops at the first bad flag, puts the message in error and returns nothing. Checks that involve
// two flags wait until after the loop, since flags may come in any order.
std::optional<RunOptions> parse_args(const std::vector<std::string>& args, std::string* error) {
  RunOptions o;
  auto fail = [&](const std::string& msg) -> std::optional<RunOptions> {
    if (error) *error = msg;
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument and moves i past it, so the loop does not read it as a flag. Fails
    // when there is none left.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--stats-finish") {
      o.stats_finish = true;
    } else if (a == "--stats-json") {
      if (!value(&o.stats_json)) return fail("--stats-json takes a file");
    } else if (a == "--frames") {
      // 0 is allowed and runs no frame at all; step treats a negative count as no limit.
      if (!value(&v) || !parse_int(v, &o.frames) || o.frames < 0) return fail("--frames takes a whole number");
    } else if (a == "--window") {
      if (!value(&v)) return fail("--window takes WxH");
      auto x = v.find('x');
      int64_t w = 0, h = 0;
      if (x == std::string::npos || !parse_int(v.substr(0, x), &w) || !parse_int(v.substr(x + 1), &h) || w <= 0 ||
          h <= 0)
        return fail("--window takes WxH, e.g. 1280x720");
      o.window_w = static_cast<int>(w);
      o.window_h = static_cast<int>(h);
    } else if (a == "--data-dir") {
      if (!value(&o.data_dir)) return fail("--data-dir takes a folder");
    } else if (a == "--assets") {
      if (!value(&o.assets_dir)) return fail("--assets takes a folder");
    } else if (a == "--os") {
      if (!value(&o.os) || (o.os != "windows" && o.os != "android" && o.os != "ios" && o.os != "linux"))
        return fail("--os takes windows, android, ios or linux");
    } else if (a == "--system-lang") {
      if (!value(&o.system_lang)) return fail("--system-lang takes a language code");
    } else if (a == "--net") {
      if (!value(&o.net) || (o.net != "on" && o.net != "off")) return fail("--net takes on or off");
    } else if (a == "--seed") {
      int64_t s = 0;
      if (!value(&v) || !parse_int(v, &s)) return fail("--seed takes a whole number");
      // A negative seed wraps to a large unsigned one and still repeats. 0 makes start() take the
      // clock.
      o.seed = static_cast<uint64_t>(s);
    } else if (a == "--dpi") {
      if (!value(&v)) return fail("--dpi takes X or XxY");
      auto x = v.find('x');
      double dx = 0, dy = 0;
      // The comma expression copies a single density to both axes, so "320" gives 320 by 320.
      bool ok = x == std::string::npos ? parse_num(v, &dx) && (dy = dx, true)
                                       : parse_num(v.substr(0, x), &dx) && parse_num(v.substr(x + 1), &dy);
      // Written as !(dx > 0) so that NaN, which strtod accepts, is refused too.
      if (!ok || !(dx > 0) || !(dy > 0)) return fail("--dpi takes X or XxY, e.g. 320 or 320x160");
      o.dpi_x = dx;
      o.dpi_y = dy;
    } else if (a == "--input") {
      if (!value(&o.input_file)) return fail("--input takes a file");
    } else if (a == "--screenshot") {
      if (!value(&v)) return fail("--screenshot takes F:PATH");
      auto c = v.find(':');
      int64_t f = 0;
      // Splits at the first colon, so the path itself may contain more of them.
      if (c == std::string::npos || !parse_int(v.substr(0, c), &f) || c + 1 >= v.size())
        return fail("--screenshot takes F:PATH, e.g. 119:out.png");
      o.screenshots.emplace_back(f, v.substr(c + 1));
    } else if (a == "--trace") {
      if (!value(&o.trace_file)) return fail("--trace takes a file");
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--autoplay-stages") {
      // Splits at the first dash, so a negative first stage leaves an empty text before it and is
      // refused.
      auto dash = value(&v) ? v.find('-') : std::string::npos;
      int64_t first = 0, last = 0;
      if (dash == std::string::npos || !parse_int(v.substr(0, dash), &first) || !parse_int(v.substr(dash + 1), &last) ||
          first < 0 || last < first)
        return fail("--autoplay-stages takes A-B, e.g. 1-3");
      o.autoplay = true;
      o.autoplay_first = static_cast<int>(first);
      o.autoplay_last = static_cast<int>(last);
    } else if (a == "--print-save") {
      if (!value(&o.print_save)) return fail("--print-save takes a file");
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else {
      return fail("unknown flag: " + a + " (--help lists the flags)");
    }
  }
  // Frames count from 0, so --frames 120 draws 0 to 119. A screenshot of frame 120 is refused
  // here, as it would otherwise never be written and nobody would be told.
  for (const auto& [f, path] : o.screenshots)
    if (o.frames >= 0 && f >= o.frames)
      return fail("--screenshot " + std::to_string(f) + ":" + path + ": frame " + std::to_string(f) +
                  " is never drawn with --frames " + std::to_string(o.frames) + " (frames 0 to " +
                  std::to_string(o.frames - 1) + ")");
  // Resolved once here, so a later change of the working directory does not matter.
  for (std::string* p : {&o.data_dir, &o.assets_dir, &o.input_file, &o.trace_file, &o.stats_json, &o.print_save})
    *p = absolute_path(*p);
  for (auto& shot : o.screenshots) shot.second = absolute_path(shot.second);
  return o;
}

// Reads one event per line and returns them sorted by frame. The first bad line ends the parse
// with its number in error.
std::optional<std::vector<ScriptEvent>> parse_input_script(const std::string& text, std::string* error) {
  std::vector<ScriptEvent> out;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number in a message matches the file.
    ++n;
    auto hash = line.find('#');
    // A # starts a comment wherever it stands in the line.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    if (w.empty()) continue;
    auto bad = [&](const std::string& why) -> std::optional<std::vector<ScriptEvent>> {
      if (error) *error = "line " + std::to_string(n) + ": " + why;
      return std::nullopt;
    };
    ScriptEvent e;
    if (!parse_int(w[0], &e.frame) || e.frame < 0) return bad("a line starts with its frame number");
    if (w.size() < 2) return bad("missing event");
    const std::string& k = w[1];
    if (k == "down" || k == "move" || k == "up") {
      int64_t f = 0;
      if (w.size() != 5 || !parse_int(w[2], &f) || f < 0 || f >= input::kFingers || !parse_num(w[3], &e.x) ||
          !parse_num(w[4], &e.y))
        return bad("expected: F " + k + " FINGER X Y");
      e.finger = static_cast<int>(f);
      e.kind = k == "down" ? ScriptEvent::down : k == "move" ? ScriptEvent::move : ScriptEvent::up;
      out.push_back(e);
    } else if (k == "tap") {
      if (w.size() != 4 || !parse_num(w[2], &e.x) || !parse_num(w[3], &e.y)) return bad("expected: F tap X Y");
      e.kind = ScriptEvent::down;
      out.push_back(e);
      e.kind = ScriptEvent::up;
      // The finger lifts two frames after it lands: "10 tap 5 6" gives down at frame 10 and up at
      // frame 12.
      e.frame += 2;
      out.push_back(e);
    } else if (k == "back") {
      if (w.size() != 2) return bad("expected: F back");
      e.kind = ScriptEvent::back;
      out.push_back(e);
    } else if (k == "key") {
      if (w.size() < 3) return bad("expected: F key NAME");
      e.kind = ScriptEvent::key_press;
      e.key = w[2];
      // Key names may contain spaces; the words are joined again with single spaces.
      for (size_t j = 3; j < w.size(); ++j) e.key += " " + w[j];
      // Checked while parsing, so a misspelt name stops the run at the start instead of being
      // missed at its frame.
      if (SDL_GetKeyFromName(e.key.c_str()) == SDLK_UNKNOWN) return bad("unknown key name '" + e.key + "'");
      out.push_back(e);
      if (is_back_key(e.key)) {  // as the real key: the back key as well
        e.kind = ScriptEvent::back;
        out.push_back(e);
      }
    } else {
      return bad("unknown event '" + k + "'");
    }
  }
  // A tap's up event can lie behind events of later lines, so the list needs sorting. A stable
  // sort keeps the file's order within a frame, and with it down before up.
  std::stable_sort(out.begin(), out.end(), [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return out;
}

Runner::Runner(RunOptions opts, GameInstall install) : opts_(std::move(opts)), install_(std::move(install)) {
  start();
}

// Runs after a failed start() as well, so finish() may follow a start that stopped half way.
Runner::~Runner() { finish(); }

// Brings up the services in order. On failure it sets error_ and returns before ok_ is set, which
// makes step() refuse to run and run() report the error.
void Runner::start() {
  if (!opts_.input_file.empty()) {
    std::ifstream f(opts_.input_file);
    if (!f) {
      error_ = "cannot read input script " + opts_.input_file;
      return;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    auto parsed = parse_input_script(ss.str(), &error_);
    if (!parsed) {
      // Puts the file name before the line number that the parser has already added.
      error_ = opts_.input_file + ": " + error_;
      return;
    }
    script_ = std::move(*parsed);
  }

  platform::Settings ps;
  ps.os = opts_.os;
  ps.system_lang = opts_.system_lang;
  ps.net = opts_.net;
  ps.seed = opts_.seed;
  ps.headless = opts_.headless;
  ps.dpi = opts_.dpi_x;
  ps.dpi_y = opts_.dpi_y;
  platform::configure(ps);
  platform::set_log_echo(opts_.verbose);
  // Replaces the seeding that configure() has just done; without a seed the steady clock's
  // microseconds are used.
  platform::seed(opts_.seed ? opts_.seed : static_cast<uint64_t>(now_us()));
  // Clears a quit request left by an earlier Runner, which would otherwise end this one before its
  // first frame.
  platform::clear_quit();

  if (opts_.headless) {
    // The last argument, 0, keeps a driver already set in the environment. This must come before
    // the window opens, when SDL picks its driver.
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
  }

  std::string data_dir = opts_.data_dir;
  if (data_dir.empty()) {
    char* pref = SDL_GetPrefPath("dinogames", "dino-chapter");
    data_dir = pref ? pref : "save";
    SDL_free(pref);
  }
  // Must come before save_path() is used for the voice packs below.
  storage::set_save_dir(data_dir);

  storage::assets::clear_roots();
  std::string assets = opts_.assets_dir.empty() ? default_assets_dir() : opts_.assets_dir;
  // Checked before the window opens, so a missing pack ends in a message rather than a game
  // without assets. An empty marker skips the check.
  if (!opts_.pack_marker.empty() && !fs::is_regular_file(fs::path(assets) / opts_.pack_marker)) {
    error_ = "no asset pack in " + assets + " (" + opts_.pack_marker +
             " is missing); scripts/build generates it, --assets names another folder";
    return;
  }
  storage::assets::add_root(assets);
  // Downloaded voice packs lie over the bundled assets, each only once it is
  // installed.
  storage::assets::add_pack_root(storage::save_path("packs"));

  gfx::WindowConfig wc;
  wc.width = opts_.window_w;
  wc.height = opts_.window_h;
  wc.headless = opts_.headless;
  if (!gfx::init(wc)) {
    error_ = "cannot open the window or its GL context";
    return;
  }
  text::init();
  audio::Config ac;
  ac.headless = opts_.headless;
  audio::init(ac);
  input::reset();
  input::set_window_to_room([](double wx, double wy) { return gfx::window_to_room(wx, wy); });
  input::set_window_size(gfx::window_width(), gfx::window_height());

  // If the file cannot be opened, trace_out_ stays null and the events are still gathered in
  // trace_.
  if (!opts_.trace_file.empty()) trace_out_ = std::fopen(opts_.trace_file.c_str(), "w");

  world_reset();
  FrameHooks hooks;
  // Starts the update clock, then takes real events, scripted ones and those of the input source.
  // The snapshot comes last, once all three have delivered.
  hooks.input = [this] {
    t_frame_start_ = now_us();
    // Headless runs leave the SDL queue alone, so events from the machine do not mix with the
    // script.
    if (!opts_.headless) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) quit_ = true;
        if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          gfx::window_resize(ev.window.data1, ev.window.data2);
          input::set_window_size(ev.window.data1, ev.window.data2);
        }
        // after_frame() clears this again, so the flag lasts for one frame.
        if (ev.type == SDL_APP_WILLENTERBACKGROUND) platform::set_app_paused_by_os(true);
        input::handle_sdl_event(&ev);
      }
    }
    apply_script();
    if (g_input_source) g_input_source();
    input::snapshot();
  };
  // Ends the update time and starts the draw time. The room is stored in the same call as the
  // update time, so the two vectors keep equal lengths.
  hooks.draw_begin = [this] {
    update_ms_.push_back(static_cast<double>(now_us() - t_frame_start_) / 1000.0);
    frame_room_.push_back(room_current());
    t_draw_start_ = now_us();
    const RoomDef* def = room_def(room_current());
    gfx::frame_begin_draw(def ? def->background : kBlack);
  };
  hooks.draw_window = [] { gfx::frame_draw_window(); };
  hooks.present = [this] {
    gfx::frame_present();
    // Waits for the GPU before the clock is read, so the draw time includes its work and not just
    // the submission.
    if (opts_.stats_finish) gfx::frame_finish();
    t_present_end_ = now_us();
    draw_ms_.push_back(static_cast<double>(t_present_end_ - t_draw_start_) / 1000.0);
  };
  hooks.after_frame = [this] { after_frame(); };
  set_frame_hooks(std::move(hooks));
  on_room_entered([this](int room) {
    // A change runs after the asking frame is presented and delays the next
    // one; the first room is entered at the start of the first frame.
    const uint64_t now = now_us();
    const bool after_present = t_present_end_ != 0;
    // Measures from the end of presenting, or from the start of the step if nothing has been
    // presented in it yet. The min() keeps the unsigned difference from wrapping.
    const uint64_t since = after_present ? t_present_end_ : t_step_start_;
    // A change after presenting is charged to the next frame: with frame_number() at 10 it is
    // recorded under 11.
    changes_.push_back({frame_number() + (after_present ? 1 : 0), last_room_, room,
                        static_cast<double>(now - std::min(now, since)) / 1000.0});
    last_room_ = room;
    // The old room's memory is free now; it goes back to the system a
    // little later, off the frames of the change itself.
    trim_in_ = kTrimDelayFrames;
    nlohmann::json j = {{"frame", frame_number()}, {"room", room}, {"name", room_name(room)}};
    trace_.push_back(j);
    if (trace_out_) std::fprintf(trace_out_, "%s\n", j.dump().c_str());
  });

  g_run_options = opts_;
  // Options and input source are settled before install_ runs, so the game can read run_options()
  // and a source that it sets is not wiped.
  g_input_source = {};
  if (install_) install_();
  ok_ = true;
}

// Delivers the events that are due. script_pos_ only moves forward, so each event is injected
// once, and the <= also delivers one queued for a frame already past.
void Runner::apply_script() {
  uint64_t f = frame_number();
  while (script_pos_ < script_.size() && static_cast<uint64_t>(script_[script_pos_].frame) <= f) {
    const ScriptEvent& e = script_[script_pos_++];
    switch (e.kind) {
      case ScriptEvent::down: input::inject_down(e.finger, e.x, e.y); break;
      case ScriptEvent::move: input::inject_move(e.finger, e.x, e.y); break;
      case ScriptEvent::up: input::inject_up(e.finger, e.x, e.y); break;
      case ScriptEvent::back: input::inject_back(); break;
      case ScriptEvent::key_press: input::inject_key(e.key); break;
    }
  }
}

const RunOptions& run_options() { return g_run_options; }

void set_input_source(std::function<void()> source) { g_input_source = std::move(source); }

// Searches only the part not yet played, so the position in the script stays right. The new event
// goes behind others of its frame: into pending frames 5, 8, 9 a new 8 lands between 8 and 9. An
// event for a past frame goes to the front and plays at the next input.
void Runner::queue(const ScriptEvent& e) {
  auto it = std::upper_bound(script_.begin() + static_cast<std::ptrdiff_t>(script_pos_), script_.end(), e,
                             [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  script_.insert(it, e);
}

void Runner::after_frame() {
  // The counter has already moved on by the time this hook runs.
  uint64_t done = frame_number() - 1;  // the frame just finished
  // Counts down from the last room change, and a new change restarts it. It fires when it finds 0,
  // then rests at -1.
  if (trim_in_ >= 0 && trim_in_-- == 0) release_free_heap();
  audio::advance_frame();
  // The callback captures nothing, so the Runner is handed over through the user pointer.
  audio::take_started(
      [](const audio::Started& s, void* user) {
        auto* self = static_cast<Runner*>(user);
        nlohmann::json j = {{"frame", frame_number() - 1}, {"sound", s.name}};
        self->trace_.push_back(j);
        if (self->trace_out_) std::fprintf(self->trace_out_, "%s\n", j.dump().c_str());
      },
      this);
  for (const auto& [f, path] : opts_.screenshots) {
    if (static_cast<uint64_t>(f) != done) continue;
    auto px = gfx::window_pixels();
    // Only the first failure is kept; run() prints it and returns 1.
    if (!gfx::save_png(path, px, gfx::window_width(), gfx::window_height()) && error_.empty()) {
      error_ = "cannot write screenshot " + path;
      quit_ = true;  // the run failed: stop at once
    }
  }
  platform::set_app_paused_by_os(false);
}

// Runs at most one frame and returns whether another should follow.
bool Runner::step() {
  if (!ok_) return false;
  if (opts_.frames >= 0 && frame_number() >= static_cast<uint64_t>(opts_.frames)) return false;
  if (quit_ || platform::quit_requested()) return false;
  uint64_t t0 = now_us();
  t_step_start_ = t0;
  // 0 means that nothing has been presented in this step yet. The present hook sets it; the room
  // callback and the timing below test it.
  t_present_end_ = 0;
  gfx::pictures_take_decoded();
  frame();
  const uint64_t t1 = now_us();
  if (t_present_end_) {
    // Work after presenting delays the next picture, so it is carried into the next frame's time.
    // If a step presents after 10 ms and ends at 14, it counts 10 and carries 4; a next step
    // presenting after 9 counts 13.
    frame_ms_.push_back(carry_ms_ + static_cast<double>(t_present_end_ - t0) / 1000.0);
    carry_ms_ = static_cast<double>(t1 - t_present_end_) / 1000.0;
  } else {
    // Nothing was presented, so the whole step counts towards the next frame that is.
    carry_ms_ += static_cast<double>(t1 - t0) / 1000.0;
  }
  if (!opts_.headless) {
    // Real time: hold 60 frames a second.
    uint64_t spent = t1 - t0;
    uint64_t budget = 1000000 / kFps;
    // Sleeps for the rest of the frame's budget: at 60 frames that is 16666 us, so 10000 spent
    // leaves 6666. A slow frame is not made up for later. The sleep falls outside the measured
    // times.
    if (spent < budget) std::this_thread::sleep_for(std::chrono::microseconds(budget - spent));
  }
  // Tested again so that a quit asked for during this frame ends the loop now.
  return !(quit_ || platform::quit_requested());
}

// Returns 2 if the start failed, 1 if the run or its statistics file failed, and otherwise the
// code given with the quit request. A failed run prints no statistics.
int Runner::run() {
  if (!ok_) {
    std::fprintf(stderr, "%s\n", error_.c_str());
    return 2;
  }
  while (step()) {
  }
  if (!error_.empty()) {
    std::fprintf(stderr, "%s\n", error_.c_str());
    return 1;
  }
  if (opts_.stats) std::printf("%s", stats_text().c_str());
  if (!opts_.stats_json.empty()) {
    std::ofstream f(opts_.stats_json);
    f << stats().dump(1) << "\n";
    // A stream that could not be opened stays in its failed state, so this test catches that as
    // well.
    if (!f) {
      std::fprintf(stderr, "cannot write %s\n", opts_.stats_json.c_str());
      return 1;
    }
  }
  return platform::quit_exit_code();
}

// Builds the report from the per-frame vectors, whose index is taken as the frame number.
nlohmann::json Runner::stats() const {
  auto times = [](const std::vector<double>& v) { return nlohmann::json{{"mean", mean(v)}, {"p99", percentile(v, 0.99)}}; };
  auto whole = [](const std::vector<double>& v) {
    return nlohmann::json{{"mean", mean(v)},
                          {"median", percentile(v, 0.5)},
                          {"p99", percentile(v, 0.99)},
                          {"max", v.empty() ? 0.0 : *std::max_element(v.begin(), v.end())}};
  };
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  nlohmann::json out = {{"frames", frame_number()},
                        {"update_ms", times(update_ms_)},
                        {"draw_ms", times(draw_ms_)},
                        {"frame_ms", whole(frame_ms_)},
                        {"peak_memory_mib", static_cast<double>(ru.ru_maxrss) / 1024.0},
                        {"rooms", nlohmann::json::array()},
                        {"room_changes", nlohmann::json::array()}};
  // These two return a stand-by value for a frame without an entry, since a change in the last
  // step can be charged to a frame that never ran.
  auto frame_at = [&](uint64_t f) { return f < frame_ms_.size() ? frame_ms_[f] : 0.0; };
  auto room_at = [&](uint64_t f) { return f < frame_room_.size() ? frame_room_[f] : -4; };
  nlohmann::json longest = {{"frame", 0}, {"room", -4}, {"name", ""}, {"ms", 0.0}};
  if (!frame_ms_.empty()) {
    // The position of the maximum serves as the frame number; among equal times the first wins.
    const size_t f = static_cast<size_t>(std::max_element(frame_ms_.begin(), frame_ms_.end()) - frame_ms_.begin());
    longest = {{"frame", f}, {"room", room_at(f)}, {"name", room_name(room_at(f))}, {"ms", frame_ms_[f]}};
  }
  out["longest_frame"] = longest;
  // The asking frame is the one before the charged frame; a change at frame 0 has none and reports
  // 0.
  for (const RoomChange& c : changes_)
    out["room_changes"].push_back({{"frame", c.frame},
                                   {"from", c.from},
                                   {"to", c.to},
                                   {"name", room_name(c.to)},
                                   {"change_ms", c.change_ms},
                                   {"frame_ms", frame_at(c.frame)},
                                   {"asking_frame_ms", c.frame > 0 ? frame_at(c.frame - 1) : 0.0}});
  // A frame drawn but not presented has an update time and a room only.
  const size_t n = std::min({update_ms_.size(), draw_ms_.size(), frame_room_.size()});
  // Rooms are reported in the order first visited, which the map, sorted by room number, would
  // lose. Several visits to a room are merged into one entry.
  std::vector<int> order;
  struct PerRoom {
    std::vector<double> upd, drw, frm;
  };
  std::map<int, PerRoom> by_room;
  for (size_t i = 0; i < n; ++i) {
    auto [it, fresh] = by_room.try_emplace(frame_room_[i]);
    if (fresh) order.push_back(frame_room_[i]);
    it->second.upd.push_back(update_ms_[i]);
    it->second.drw.push_back(draw_ms_[i]);
    // There may be fewer frame times than draw times, so the index is checked on its own.
    if (i < frame_ms_.size()) it->second.frm.push_back(frame_ms_[i]);
  }
  for (int room : order) {
    const PerRoom& r = by_room[room];
    out["rooms"].push_back({{"room", room},
                            {"name", room_name(room)},
                            {"frames", r.upd.size()},
                            {"update_ms", times(r.upd)},
                            {"draw_ms", times(r.drw)},
                            {"frame_ms", whole(r.frm)}});
  }
  return out;
}

// Formats the result of stats(), so the text and the JSON come from the same calculation.
std::string Runner::stats_text() const {
  const nlohmann::json s = stats();
  auto line = [](const char* what, const nlohmann::json& t) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s ms: mean %.3f p99 %.3f", what, t["mean"].get<double>(), t["p99"].get<double>());
    return std::string(buf);
  };
  auto whole = [](const nlohmann::json& t) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "frame ms: mean %.3f median %.3f p99 %.3f max %.3f", t["mean"].get<double>(),
                  t["median"].get<double>(), t["p99"].get<double>(), t["max"].get<double>());
    return std::string(buf);
  };
  std::string out = "frames: " + std::to_string(s["frames"].get<uint64_t>()) + "\n" + line("update", s["update_ms"]) +
                    "\n" + line("draw", s["draw_ms"]) + "\n" + whole(s["frame_ms"]) + "\n";
  char buf[192];
  const auto& l = s["longest_frame"];
  std::snprintf(buf, sizeof buf, "longest frame: %llu in %s, %.3f ms\n",
                static_cast<unsigned long long>(l["frame"].get<uint64_t>()), l["name"].get<std::string>().c_str(),
                l["ms"].get<double>());
  out += buf;
  std::snprintf(buf, sizeof buf, "peak memory: %.1f MiB\n", s["peak_memory_mib"].get<double>());
  out += buf;
  for (const auto& c : s["room_changes"]) {
    std::snprintf(buf, sizeof buf, "room change at frame %llu: %d -> %s (%d), change %.3f ms, frame %.3f ms, asking frame %.3f ms\n",
                  static_cast<unsigned long long>(c["frame"].get<uint64_t>()), c["from"].get<int>(),
                  c["name"].get<std::string>().c_str(), c["to"].get<int>(), c["change_ms"].get<double>(),
                  c["frame_ms"].get<double>(), c["asking_frame_ms"].get<double>());
    out += buf;
  }
  for (const auto& r : s["rooms"])
    out += "room " + r["name"].get<std::string>() + " (" + std::to_string(r["room"].get<int>()) + "): frames " +
           std::to_string(r["frames"].get<size_t>()) + ", " + line("update", r["update_ms"]) + ", " +
           line("draw", r["draw_ms"]) + ", " + whole(r["frame_ms"]) + "\n";
  return out;
}

// Drops the input source and closes the trace, then resets the world and the particles before the
// services go. Audio, text and graphics stop in the reverse of the order in which start() brought
// them up.
void Runner::finish() {
  g_input_source = {};
  if (trace_out_) {
    std::fclose(trace_out_);
    // Set to null so that the trace callbacks, which test it, no longer write to the closed file.
    trace_out_ = nullptr;
  }
  world_reset();
  fx::reset_all();
  audio::shutdown();
  text::shutdown();
  gfx::shutdown();
  input::reset();
}

int run_main(int argc, char** argv, GameInstall install, const std::string& pack_marker) {
  // Skips the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string err;
  auto opts = parse_args(args, &err);
  if (!opts) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 2;
  }
  if (opts->help) {
    std::printf("%s", usage_text().c_str());
    return 0;
  }
  // Comes from the game and not from a flag, so it is added after parsing.
  opts->pack_marker = pack_marker;
  // Printing a save ends here, before a Runner exists, so no window or audio is opened.
  if (!opts->print_save.empty()) {
    auto bytes = storage::read_file(opts->print_save);
    if (!bytes) {
      std::fprintf(stderr, "cannot read %s\n", opts->print_save.c_str());
      return 1;
    }
    auto map = storage::decode_map(*bytes);
    if (!map) {
      std::fprintf(stderr, "%s is not a valid save file\n", opts->print_save.c_str());
      return 1;
    }
    std::printf("%s\n", map->dump(2).c_str());
    return 0;
  }
  // r is destroyed on return, after run() has given its result, so the services are shut down
  // before the exit code reaches the caller.
  Runner r(std::move(*opts), std::move(install));
  return r.run();
}

}  // namespace eng
