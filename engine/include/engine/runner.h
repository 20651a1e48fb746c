// The game runner: command-line flags, start-up of every engine module, the
// frame loop (real time or headless), scripted input, screenshots, the run
// trace and statistics. The same runner serves the game binary and the
// in-process test driver (testing.h).
//
// Flags:
//   --headless            offscreen video, no audio device, no waiting
//   --frames N            stop after N frames
//   --window WxH          window size in pixels (default 1280x720)
//   --data-dir DIR        save directory (default: the per-user data folder)
//   --assets DIR          asset folder (default: build/assets)
//   --os NAME             windows | android | ios | linux
//   --system-lang CODE    system language, e.g. en, ru
//   --net on|off          network state
//   --seed N              random seed
//   --dpi X[xY]           display density in dots per inch (x, and y when it differs)
//   --input FILE          scripted input (see below)
//   --screenshot F:PATH   write frame F as PNG (repeatable)
//   --trace FILE          one JSON line per room entered and sound started
//   --stats               print frame statistics at exit, in all and per room
//   --stats-json FILE     write the same statistics as JSON at exit
//   --stats-finish        wait for the GPU at the end of every frame, so the
//                         draw times are the work itself, not its queueing
//   --print-save FILE     print a save file's map as JSON and exit
//   --autoplay            the game plays itself (the game's playing bot)
//   --autoplay-stages A-B the bot plays stages A to B (implies --autoplay)
//   --verbose             also echo the debug log to stderr
//   --help                print the flags and exit
//
// Relative paths are taken from the folder the command was started in.
//
// Input script: one event a line, '#' starts a comment, coordinates in window
// pixels: "F down K X Y", "F move K X Y", "F up K X Y" (finger K on frame F),
// "F tap X Y" (finger 0 down on frame F, up on F+2), "F back", "F key NAME"
// (an SDL key name; Escape, Backspace and AC Back also act as the back key,
// as the real keys do). A malformed line or an unknown key name stops the run
// with its line number.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

struct RunOptions {
  bool headless = false;
  int64_t frames = -1;  // -1: until quit
  int window_w = 1280, window_h = 720;
  std::string data_dir, assets_dir;
  std::string os, system_lang, net = "on";
  uint64_t seed = 0;
  double dpi_x = 0, dpi_y = 0;  // 0: the display's own
  std::string input_file;
  std::vector<std::pair<int64_t, std::string>> screenshots;
  std::string trace_file;
  bool stats = false;
  std::string stats_json;  // file for the statistics as JSON; "" for none
  bool verbose = false;
  bool help = false;
  bool stats_finish = false;  // wait for the GPU at the end of every frame
  std::string print_save;
  bool autoplay = false;
  int autoplay_first = -1, autoplay_last = -1;  // -1: not given
  // A file every asset pack holds; when set, a run whose asset folder lacks
  // it stops with an error instead of showing placeholders everywhere.
  std::string pack_marker;
};

// The options of the runner that is running (set before the game's install
// runs, so the game can read its own flags there).
const RunOptions& run_options();

// A source of input that is not a person: called once a frame in the input
// step, after the input script's events of the frame and before the
// snapshot; it feeds the frame through input::inject_*, as the script does.
// The game's playing bot and the monkey test use it. Each run starts without
// one; an empty function removes it.
void set_input_source(std::function<void()> source);

// The flags and their meaning, as --help prints them.
std::string usage_text();

// Parses flags; on error returns nullopt and sets *error. Relative paths
// (--data-dir, --assets, --input, --trace, --screenshot, --stats-json,
// --print-save) come back absolute, resolved against the current folder.
std::optional<RunOptions> parse_args(const std::vector<std::string>& args, std::string* error);

struct ScriptEvent {
  int64_t frame = 0;
  enum Kind { down, move, up, back, key_press } kind = down;
  int finger = 0;
  double x = 0, y = 0;
  std::string key;
};
// Parses an input script; on a malformed line returns nullopt and sets
// *error to "line N: ...".
std::optional<std::vector<ScriptEvent>> parse_input_script(const std::string& text, std::string* error);

// Installs the game: defines the rooms and the first room. Runs after every
// engine module is up.
using GameInstall = std::function<void()>;

class Runner {
 public:
  explicit Runner(RunOptions opts, GameInstall install);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // Runs one frame; false when the game asked to quit or the frame limit hit.
  bool step();
  // Runs until quit or the frame limit; returns the exit code.
  int run();
  // Queues a scripted event (frames relative to the run's frame counter).
  void queue(const ScriptEvent& e);
  const std::vector<nlohmann::json>& trace() const { return trace_; }
  // Frames run, mean and 99th-percentile update and draw time (ms), peak
  // memory, and the same figures per room (the room a frame was drawn in):
  // {"frames", "update_ms": {"mean", "p99"}, "draw_ms": {...},
  //  "frame_ms": {"mean", "median", "p99", "max"},
  //  "longest_frame": {"frame", "room", "name", "ms"},
  //  "room_changes": [{"frame", "from", "to", "name", "change_ms",
  //  "frame_ms", "asking_frame_ms"}, ...],
  //  "peak_memory_mib", "rooms": [{"room", "name", "frames", "update_ms",
  //  "draw_ms", "frame_ms"}, ...]} with the rooms in the order first seen.
  // A frame's "frame_ms" is all the work between the previous frame's
  // presentation and its own: a room change (the old room's end, the new
  // room's creation and room start) runs after the asking frame is presented
  // and so counts in the frame it delays, the new room's first frame, which
  // is the "frame" of its entry in "room_changes".
  nlohmann::json stats() const;
  std::string stats_text() const;  // stats() as lines of text
  // Each presented frame's "frame_ms" (see stats()), in frame order; a
  // frame's figure is complete once the next frame has started.
  const std::vector<double>& frame_times() const { return frame_ms_; }

 private:
  void start();
  void finish();
  void apply_script();
  void after_frame();

  RunOptions opts_;
  GameInstall install_;
  bool ok_ = false;
  std::string error_;
  std::vector<ScriptEvent> script_;
  size_t script_pos_ = 0;
  std::vector<nlohmann::json> trace_;
  std::FILE* trace_out_ = nullptr;
  std::vector<double> update_ms_, draw_ms_;
  std::vector<int> frame_room_;  // the room each timed frame was drawn in
  std::vector<double> frame_ms_;  // presentation to presentation, less any wait
  struct RoomChange {
    uint64_t frame;  // the first frame of the room entered
    int from, to;
    double change_ms;
  };
  std::vector<RoomChange> changes_;
  int last_room_ = -4;
  uint64_t t_frame_start_ = 0, t_draw_start_ = 0, t_present_end_ = 0, t_step_start_ = 0;
  double carry_ms_ = 0;  // work after the last presentation, for the next frame
  int trim_in_ = -1;     // frames until freed heap goes back to the system
  bool quit_ = false;
};

// The game binary's main: parse, handle --help and --print-save, run.
// `pack_marker`: see RunOptions.
int run_main(int argc, char** argv, GameInstall install, const std::string& pack_marker = {});

}  // namespace eng
