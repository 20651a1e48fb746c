// The runner: flags, input scripts, determinism, screenshots and the game
// binary's save printer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core.h"
#include "engine/frame_loop.h"
#include "engine/draw.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "engine/runner.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "tests/game/support/temp_dir.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// A square that wanders randomly and follows finger 0 while it is down.
struct Wanderer : Instance {
  // The two random draws happen in each step, finger or not, so the random sequence does not
  // depend on the input. The finger is read last and overwrites the drift: while it is down, the
  // square sits exactly on it.
  void on_step() override {
    x += platform::random_range(-3, 3);
    y += platform::random_range(-3, 3);
    const auto& f = input::finger(0);
    if (f.down) x = f.x, y = f.y;
  }
  void on_draw() override {
    gfx::set_color({200, 40, 40});
    gfx::draw_rectangle(x - 20, y - 20, x + 20, y + 20, false);
  }
};

void install_wander() {
  RoomDef r;
  r.id = 0;
  r.name = "rm_wander";
  r.placed.push_back([] { instance_create<Wanderer>(512, 287); });
  room_define(std::move(r));
  RoomDef second;
  second.id = 1;
  second.name = "rm_second";
  room_define(std::move(second));
  set_first_room(0);
}

// A file that cannot be read and an empty one both give "", so a check that the text is not empty
// also proves that the file is there.
std::string read_text(const fs::path& file) {
  auto bytes = storage::read_file(file);
  return bytes ? *bytes : std::string();
}

// The game binary run in `dir` with `args`; its exit status, stdout and stderr.
struct BinaryRun {
  int status = -1;
  std::string out, err;
};
// The shell first changes into `dir`, so relative paths in `args` are looked up there. The two
// redirections are opened after that change, hence `dir` has to be absolute. `args` is pasted in
// unquoted, so the shell splits it at the spaces.
BinaryRun run_game_in(const fs::path& dir, const std::string& args) {
  const fs::path out = dir / ".stdout", err = dir / ".stderr";
  const std::string cmd = "cd '" + dir.string() + "' && " + std::string(TEST_BINARY_DIR) + "/game " + args + " > '" +
                          out.string() + "' 2> '" + err.string() + "'";
  const int rc = std::system(cmd.c_str());
  BinaryRun r;
  // std::system gives a wait status, not the exit code, so it has to be unpacked; a shell that did
  // not exit normally is reported as -1.
  r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  r.out = read_text(out);
  r.err = read_text(err);
  fs::remove(out);
  fs::remove(err);
  return r;
}

}  // namespace

// Six script lines carry an event, but seven come out, since the tap counts twice. They are sorted
// by frame, not by line: the tap of frame 7 ends at frame 9, after the back of frame 8.
TEST(InputScript, ParsesEveryEventKind) {
  std::string err;
  auto ev = parse_input_script(
      "# comment\n"
      "3 down 1 10 20\n"
      "4 move 1 11.5 21\n"
      "5 up 1 12 22   # trailing comment\n"
      "\n"
      "7 tap 100 200\n"
      "8 back\n"
      "9 key PageUp\n",
      &err);
  ASSERT_TRUE(ev) << err;
  ASSERT_EQ(ev->size(), 7u);
  EXPECT_EQ((*ev)[0].kind, ScriptEvent::down);
  EXPECT_EQ((*ev)[0].finger, 1);
  EXPECT_DOUBLE_EQ((*ev)[1].x, 11.5);
  // The tap is a down on its frame and an up two frames later.
  EXPECT_EQ((*ev)[3].frame, 7);
  EXPECT_EQ((*ev)[3].kind, ScriptEvent::down);
  EXPECT_EQ((*ev)[4].kind, ScriptEvent::back);
  EXPECT_EQ((*ev)[5].frame, 9);
  EXPECT_EQ((*ev)[5].kind, ScriptEvent::up);
  EXPECT_EQ((*ev)[6].frame, 9);
  EXPECT_EQ((*ev)[6].key, "PageUp");
}

TEST(InputScript, MalformedLinesNameTheirLineNumber) {
  struct Case {
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {"1 down 0 1 2\nx tap 1 2\n", "line 2:"},
      {"1 down 9 1 2\n", "line 1:"},   // finger out of range
      {"1 down 0 1\n", "line 1:"},     // missing coordinate
      {"\n\n1 jump 0 1 2\n", "line 3:"},
      {"1 tap 1 a\n", "line 1:"},
      {"-1 back\n", "line 1:"},
      {"1\n", "line 1:"},
      {"1 back\n2 key NoSuchKey\n", "line 2:"},  // not an SDL key name
  };
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(parse_input_script(c.text, &err)) << c.text;
    EXPECT_EQ(err.rfind(c.line, 0), 0u) << c.text << " -> " << err;
  }
}

TEST(Flags, RejectsBadValues) {
  // These fail for a value of the wrong form, an unknown name or a value left out. A stage range
  // needs two numbers and must not run backwards: "3" has one, and "4-2" ends before it starts.
  const std::vector<std::vector<std::string>> bad = {
      {"--frames", "x"}, {"--window", "100"}, {"--net", "maybe"}, {"--os", "amiga"},
      {"--screenshot", "12"}, {"--bogus"}, {"--frames"}, {"--dpi", "0"}, {"--dpi", "320x"}, {"--dpi", "x160"},
      {"--autoplay-stages", "3"}, {"--autoplay-stages", "4-2"}, {"--autoplay-stages", "-1-2"}, {"--autoplay-stages"},
  };
  for (const auto& args : bad) {
    std::string err;
    EXPECT_FALSE(parse_args(args, &err)) << args[0];
    EXPECT_FALSE(err.empty());
  }
  std::string err;
  auto o = parse_args({"--headless", "--frames", "5", "--window", "800x600", "--screenshot", "4:/tmp/a.png", "--seed",
                       "9", "--net", "off", "--os", "ios", "--system-lang", "ru"},
                      &err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->frames, 5);
  EXPECT_EQ(o->window_w, 800);
  EXPECT_EQ(o->screenshots.at(0).first, 4);
  EXPECT_EQ(o->seed, 9u);
  // Autoplay is off unless asked for; the stage range alone turns it on, with no second flag.
  EXPECT_FALSE(o->autoplay);
  o = parse_args({"--autoplay-stages", "1-4"}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->autoplay);
  EXPECT_EQ(o->autoplay_first, 1);
  EXPECT_EQ(o->autoplay_last, 4);
}

// The counter lives outside the inner block, so it outlasts the first run: three frames make three
// calls, and the two frames of the next run must leave it at 3.
TEST(Runner, AnInputSourceFeedsEachFrameAndEndsWithItsRun) {
  int calls = 0;
  {
    eng::testing::Driver d(install_wander, {"--window", "1024x575"});
    d.frames(1);
    gfx::view_set(0, 0, 1024, 575);
    auto [wx, wy] = d.room_to_window(600, 200);
    // The init-captures copy the two numbers into the lambda, which runs later, inside the frame
    // loop; `calls` is taken by reference so that the test sees it grow.
    eng::set_input_source([&, wx = wx, wy = wy] {
      // Only the first call presses. No release follows, so the finger is still down in the later
      // frames and keeps pulling the square to it.
      if (++calls == 1) input::inject_down(0, wx, wy);
    });
    d.frames(3);
    EXPECT_EQ(calls, 3);
    Wanderer* w = instance_first<Wanderer>();
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->x, 600, 1.0);
    EXPECT_EQ(eng::run_options().window_w, 1024);
  }
  eng::testing::Driver next(install_wander);
  next.frames(2);
  EXPECT_EQ(calls, 3);  // a new run starts without the old source
}

TEST(Runner, AQuitCarriesItsExitCode) {
  eng::testing::Driver d(install_wander);
  d.frames(1);
  // The quit is asked for between frames, before run() is entered; run() has to notice the waiting
  // request and hand back its code.
  platform::request_quit(3);
  EXPECT_EQ(d.runner().run(), 3);
}

// One number sets both axes: "240" means 240 by 240, while "320x160" gives each axis its own.
TEST(Flags, DensityInXAndYReachesThePlatform) {
  struct Case {
    const char* flag;
    double x, y;
  } cases[] = {{"320x160", 320, 160}, {"240", 240, 240}};
  for (const Case& c : cases) {
    eng::testing::Driver d(install_wander, {"--dpi", c.flag});
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(eng::platform::display_dpi_x(), c.x) << c.flag;
    EXPECT_EQ(eng::platform::display_dpi_y(), c.y) << c.flag;
  }
  eng::testing::Driver d(install_wander);
  EXPECT_GT(eng::platform::display_dpi_x(), 0);
  EXPECT_GT(eng::platform::display_dpi_y(), 0);
}

// Seed 7 runs twice, then seed 8 once, all with the same script. The finger holds the square in
// place until its release at frame 14, so a difference between seeds in the last picture comes
// from the random steps after that. For seed 8 just the pixels must differ; its trace is not
// compared.
TEST(Runner, SameSeedAndInputGiveTheSameTraceAndPixels) {
  test_support::TempDir tmp("runner-input");
  fs::path script = tmp.dir() / "input.txt";
  {
    // The inner block closes the stream, which flushes the script to disk before a run reads it.
    std::ofstream f(script);
    f << "10 down 0 300 300\n12 move 0 400 320\n14 up 0 400 320\n";
  }
  // Each call has its own Driver, gone before the next one starts. The screen and the trace are
  // copied into the pair while the runner is still there.
  auto run = [&](uint64_t seed) {
    eng::testing::Driver d(install_wander, {"--seed", std::to_string(seed), "--input", script.string()});
    EXPECT_TRUE(d.ok());
    d.frames(40);
    return std::make_pair(d.screen(), d.runner().trace());
  };
  auto a = run(7);
  auto b = run(7);
  auto c = run(8);
  EXPECT_EQ(a.second, b.second);
  // Two empty screens would compare equal and prove nothing.
  ASSERT_FALSE(a.first.empty());
  EXPECT_EQ(a.first, b.first);
  EXPECT_NE(a.first, c.first);
}

// The driver takes window coordinates and the game gets room ones: (700, 100) is converted to the
// window, pressed there, and must arrive as (700, 100) again, give or take 1.
TEST(Runner, ScriptedFingerReachesTheGameInRoomCoordinates) {
  eng::testing::Driver d(install_wander, {"--window", "1024x575"});
  d.frames(1);
  gfx::view_set(0, 0, 1024, 575);
  auto [wx, wy] = d.room_to_window(700, 100);
  d.down(0, wx, wy);
  d.frames(1);
  Wanderer* w = instance_first<Wanderer>();
  ASSERT_NE(w, nullptr);
  EXPECT_NEAR(w->x, 700, 1.0);
  EXPECT_NEAR(w->y, 100, 1.0);
}

TEST(Runner, RoomTraceRecordsEveryRoomEntered) {
  eng::testing::Driver d(install_wander);
  d.frames(2);
  room_goto(1);
  d.frames(1);
  std::vector<std::string> names;
  // Records without a "room" key are passed over, which leaves the rooms in the order they were
  // entered.
  for (const auto& j : d.runner().trace())
    if (j.contains("room")) names.push_back(j["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"rm_wander", "rm_second"}));
  EXPECT_EQ(d.room(), 1);
}

TEST(GameBinary, HeadlessRunWritesANonBlankScreenshot) {
  test_support::TempDir tmp("runner-shot");
  fs::path png = tmp.dir() / "shot.png";
  fs::path dir = tmp.dir() / "data";
  // Frames count from 0, so 29 is the last of 30 and the latest one a screenshot can name.
  std::string cmd = std::string(TEST_BINARY_DIR) + "/game --headless --frames 30 --data-dir " + dir.string() +
                    " --screenshot 29:" + png.string() + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto bytes = storage::read_file(png);
  ASSERT_TRUE(bytes);
  EXPECT_GT(bytes->size(), 1000u);
}

// The printer takes a file in the form encode_map gives and shows it as JSON. The refused file
// holds correct JSON with the same "na" value, but not in that encoding, so plain JSON is not
// enough.
TEST(GameBinary, PrintSaveShowsTheMapAndRefusesOtherFiles) {
  test_support::TempDir tmp("runner-print");
  fs::path good = tmp.dir() / "good";
  fs::path bad = tmp.dir() / "bad";
  storage::Map m = storage::Map::object();
  m["na"] = 3;
  m["lang"] = "ru";
  ASSERT_TRUE(storage::write_file_atomic(good, storage::encode_map(m)));
  ASSERT_TRUE(storage::write_file_atomic(bad, "{\"na\": 3}"));
  std::string bin = std::string(TEST_BINARY_DIR) + "/game --print-save ";
  fs::path out = tmp.dir() / "print";
  ASSERT_EQ(std::system((bin + good.string() + " > " + out.string()).c_str()), 0);
  auto text = storage::read_file(out);
  ASSERT_TRUE(text);
  auto j = nlohmann::ordered_json::parse(*text);
  EXPECT_EQ(j, m);
  EXPECT_NE(std::system((bin + bad.string() + " > /dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((bin + "/nonexistent/file > /dev/null 2>&1").c_str()), 0);
}

TEST(GameBinary, HelpListsEveryFlagOfTheReadmeAndExitsZero) {
  test_support::TempDir tmp("runner-help");
  BinaryRun r = run_game_in(tmp.dir(), "--help");
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream readme(read_text(fs::path(TEST_SOURCE_DIR) / "README.md"));
  int flags = 0;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| `--", 0) != 0) continue;
    // A table row begins with a bar, a space and a backtick, so the name starts at index 3 and
    // runs to the next space or backtick. For "| `--frames N` |" the end is at 11, and 11 - 3 = 8
    // characters give "--frames".
    const std::string flag = line.substr(3, line.find_first_of(" `", 3) - 3);
    ++flags;
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag << " is not in --help";
  }
  // Without a lower bound, a changed table layout would match no row and the test would pass
  // without checking a single flag.
  EXPECT_GE(flags, 14);
}

// Every path flag in its relative form is taken from the folder the command
// was started in; a second run reads back the saves of the first.
TEST(GameBinary, RelativePathsAreTakenFromTheStartFolder) {
  test_support::TempDir tmp("runner-relative");
  fs::create_directory_symlink(TEST_ASSETS_DIR, tmp.dir() / "pack");
  // The unnamed stream is closed at the end of the statement, so the file is complete before the
  // game starts.
  std::ofstream(tmp.dir() / "in.txt") << "5 tap 100 100\n";
  const std::string args =
      "--headless --frames 30 --data-dir dd --assets pack --input in.txt --trace tr.jsonl --screenshot 29:s.png";
  // The loop counter is also the expected "run" value in the settings: 1 after the first run, and
  // 2 after the second only if the game found what it had saved in dd/.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    BinaryRun r = run_game_in(tmp.dir(), args);
    ASSERT_EQ(r.status, 0) << r.err;
    auto setting = storage::read_file(tmp.dir() / "dd" / "setting.json");
    ASSERT_TRUE(setting) << "no setting.json in dd/";
    auto map = storage::decode_map(*setting);
    ASSERT_TRUE(map);
    EXPECT_EQ((*map)["run"], run) << "the first run's settings were not read back";
    EXPECT_TRUE(fs::is_regular_file(tmp.dir() / "dd" / "ver.json"));
    EXPECT_FALSE(fs::exists(tmp.dir() / "dd" / "dd")) << "the data folder was joined twice";
    EXPECT_NE(read_text(tmp.dir() / "tr.jsonl").find("rm_start"), std::string::npos);
    EXPECT_GT(fs::file_size(tmp.dir() / "s.png"), 1000u);
  }
  // The parsed flags are absolute, from the current folder.
  std::string err;
  // This call runs in the test's own process, so the base is its current folder and not the temp
  // folder used above.
  auto o = parse_args({"--data-dir", "dd", "--assets", "pack", "--input", "in.txt", "--trace", "tr.jsonl",
                       "--screenshot", "3:s.png", "--print-save", "dd/setting.json"},
                      &err);
  ASSERT_TRUE(o) << err;
  const fs::path here = fs::current_path();
  EXPECT_EQ(o->data_dir, (here / "dd").string());
  EXPECT_EQ(o->assets_dir, (here / "pack").string());
  EXPECT_EQ(o->input_file, (here / "in.txt").string());
  EXPECT_EQ(o->trace_file, (here / "tr.jsonl").string());
  EXPECT_EQ(o->screenshots.at(0).second, (here / "s.png").string());
  EXPECT_EQ(o->print_save, (here / "dd/setting.json").string());
}

TEST(GameBinary, MistakesOnTheCommandLineStopWithAMessage) {
  test_support::TempDir tmp("runner-mistakes");
  fs::create_directory(tmp.dir() / "empty");
  std::ofstream(tmp.dir() / "keys.txt") << "2 key Home\n3 key NoSuchKey\n";
  struct Case {
    const char* args;
    const char* says;
  };
  const Case cases[] = {
      {"--headless --frames 10 --screenshot 10:late.png", "never drawn"},
      {"--headless --frames 10 --screenshot 12:late.png", "never drawn"},
      {"--headless --frames 10 --screenshot 5:no/such/folder/x.png", "cannot write screenshot"},
      {"--headless --frames 10 --input keys.txt", "line 2: unknown key name 'NoSuchKey'"},
      {"--headless --frames 10 --assets empty", "no asset pack"},
      {"--headless --frames 10 --assets nowhere", "no asset pack"},
      {"--bogus", "unknown flag: --bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    BinaryRun r = run_game_in(tmp.dir(), std::string(c.args) + " --data-dir data");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

TEST(GameBinary, DebugLinesGoToTheLogAndToStderrOnlyWhenVerbose) {
  test_support::TempDir tmp("runner-verbose");
  BinaryRun quiet = run_game_in(tmp.dir(), "--headless --frames 30 --data-dir data");
  ASSERT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, "") << "debug lines on stderr";
  const std::string log = read_text(tmp.dir() / "data" / "debug.log");
  EXPECT_FALSE(log.empty());
  // A data folder of its own keeps the first run's lines out of this log, so stderr can be
  // compared with the whole file.
  BinaryRun verbose = run_game_in(tmp.dir(), "--headless --frames 30 --data-dir data2 --verbose");
  ASSERT_EQ(verbose.status, 0);
  EXPECT_FALSE(verbose.err.empty());
  EXPECT_EQ(verbose.err, read_text(tmp.dir() / "data2" / "debug.log"));
}

// For these keys one line makes two events on the same frame, the key press first and then the
// back. Home is the counter-example: its line makes the key press alone.
TEST(InputScript, EscapeBackspaceAndAcBackAlsoPressTheBackKey) {
  for (const char* key : {"Escape", "Backspace", "AC Back"}) {
    std::string err;
    auto ev = parse_input_script("4 key " + std::string(key) + "\n", &err);
    ASSERT_TRUE(ev) << err;
    ASSERT_EQ(ev->size(), 2u) << key;
    EXPECT_EQ((*ev)[0].kind, ScriptEvent::key_press);
    EXPECT_EQ((*ev)[1].kind, ScriptEvent::back);
    EXPECT_EQ((*ev)[1].frame, 4);
  }
  std::string err;
  auto ev = parse_input_script("4 key Home\n", &err);
  ASSERT_TRUE(ev) << err;
  EXPECT_EQ(ev->size(), 1u);
}

namespace {

// Twenty frames in the first room, then the rest in the second.
struct Mover : Instance {
  int steps = 0;
  void on_step() override {
    // The first step runs in frame 0, so the twentieth is in frame 19. The change waits for the
    // end of that frame, which makes frame 20 the first in the second room.
    if (++steps == 20) room_goto(1);
  }
};

void install_two_rooms() {
  RoomDef a;
  a.id = 0;
  a.name = "rm_first";
  a.placed.push_back([] { instance_create<Mover>(0, 0); });
  room_define(std::move(a));
  RoomDef b;
  b.id = 1;
  b.name = "rm_second";
  room_define(std::move(b));
  set_first_room(0);
}

}  // namespace

TEST(Runner, StatsGiveFramesAndTimesPerRoomAsTextAndJson) {
  test_support::TempDir tmp("runner-stats");
  fs::path out = tmp.dir() / "stats.json";
  std::string err;
  auto o = parse_args({"--headless", "--frames", "50", "--stats-json", out.string()}, &err);
  ASSERT_TRUE(o) << err;
  std::string text;
  {
    // The Runner ends with this block, so the text is taken inside it; the JSON file is read from
    // disk afterwards.
    Runner r(*o, install_two_rooms);
    ASSERT_EQ(r.run(), 0);
    text = r.stats_text();
  }
  std::ifstream f(out);
  ASSERT_TRUE(f) << out;
  nlohmann::json s = nlohmann::json::parse(f);
  EXPECT_EQ(s["frames"], 50);
  ASSERT_EQ(s["rooms"].size(), 2u);
  EXPECT_EQ(s["rooms"][0]["name"], "rm_first");
  EXPECT_EQ(s["rooms"][0]["room"], 0);
  EXPECT_EQ(s["rooms"][0]["frames"], 20);  // the frame that asks for the change is drawn in the old room
  EXPECT_EQ(s["rooms"][1]["name"], "rm_second");
  EXPECT_EQ(s["rooms"][1]["frames"], 30);
  for (const auto& r : s["rooms"])
    for (const char* k : {"update_ms", "draw_ms"}) {
      EXPECT_GE(r[k]["mean"].get<double>(), 0);
      EXPECT_GE(r[k]["p99"].get<double>(), r[k]["mean"].get<double>());  // the slowest frame of a short run
    }
  EXPECT_GT(s["peak_memory_mib"].get<double>(), 0);
  EXPECT_NE(text.find("frames: 50\n"), std::string::npos) << text;
  EXPECT_NE(text.find("room rm_first (0): frames 20, update ms: mean"), std::string::npos) << text;
  EXPECT_NE(text.find("room rm_second (1): frames 30,"), std::string::npos) << text;
}

namespace {

// As install_two_rooms, but the second room takes a while to create: far
// longer than any frame of a loaded machine.
constexpr double kSlowCreationMs = 400;
void install_slow_second_room() {
  install_two_rooms();
  // Defining id 1 a second time replaces the empty room that install_two_rooms put there.
  RoomDef b;
  b.id = 1;
  b.name = "rm_second";
  // usleep counts in microseconds: 400 * 1000 = 400,000.
  b.creation_code = [] { usleep(static_cast<useconds_t>(kSlowCreationMs * 1000)); };
  room_define(std::move(b));
}

}  // namespace

TEST(Runner, StatsCountARoomChangeInTheFrameItDelays) {
  std::string err;
  auto o = parse_args({"--headless", "--frames", "30", "--stats-finish"}, &err);
  ASSERT_TRUE(o) << err;
  EXPECT_TRUE(o->stats_finish);
  Runner r(*o, install_slow_second_room);
  ASSERT_EQ(r.run(), 0);
  const nlohmann::json s = r.stats();
  // Entering the first room counts as a change as well, at frame 0, so a run with one room_goto
  // has two entries.
  ASSERT_EQ(s["room_changes"].size(), 2u) << s.dump(1);
  EXPECT_EQ(s["room_changes"][0]["frame"], 0);
  EXPECT_EQ(s["room_changes"][0]["to"], 0);
  const auto& c = s["room_changes"][1];
  EXPECT_EQ(c["frame"], 20);  // the second room's first frame waits for its creation
  EXPECT_EQ(c["from"], 0);
  EXPECT_EQ(c["to"], 1);
  EXPECT_EQ(c["name"], "rm_second");
  EXPECT_GE(c["change_ms"].get<double>(), kSlowCreationMs);
  EXPECT_GE(c["frame_ms"].get<double>(), c["change_ms"].get<double>());
  // Frame 19 made the request but is not charged for it: had the wait been booked there, its time
  // would reach 400 ms.
  EXPECT_LT(c["asking_frame_ms"].get<double>(), c["change_ms"].get<double>());
  EXPECT_EQ(s["longest_frame"]["frame"], 20);
  EXPECT_EQ(s["longest_frame"]["name"], "rm_second");
  EXPECT_GE(s["frame_ms"]["max"].get<double>(), kSlowCreationMs);
  // One slow frame out of 30 lifts the maximum but hardly touches the median.
  EXPECT_LT(s["frame_ms"]["median"].get<double>(), kSlowCreationMs);
  // The wait is charged to the room being entered, not to the one being left.
  EXPECT_GE(s["rooms"][1]["frame_ms"]["max"].get<double>(), kSlowCreationMs);
  EXPECT_LT(s["rooms"][0]["frame_ms"]["max"].get<double>(), kSlowCreationMs);
  const std::string text = r.stats_text();
  EXPECT_NE(text.find("longest frame: 20 in rm_second"), std::string::npos) << text;
  EXPECT_NE(text.find("room change at frame 20: 0 -> rm_second (1), change "), std::string::npos) << text;
}
