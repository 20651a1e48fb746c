// Saves under SIGKILL: the game binary is killed at random moments of its
// start-up, while it writes its settings files, until 200 kills have landed
// before its writes were done; after each kill every save file must read
// back (--print-save) as the map it held before the run or as one the game
// writes on the way.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/rooms.h"
#include "engine/storage.h"
#include "engine/testing.h"
#include "tests/game/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"setting.json", "metrica.json", "ver.json"};
constexpr int kKills = 200;          // kills that must land before the writes are done
constexpr int kMaxTrials = 5 * kKills;  // and the most games started for them
constexpr int kFrames = 240;  // start-up through the logo into the menu
// Frames a killed game would still run after its last write: the kills fall
// within the time to the last write, so a game that runs slower than the
// measured one is still running, and one that runs faster waits here.
constexpr int kLinger = 600;

std::vector<std::string> game_args(const fs::path& data, int frames = kFrames) {
  return {"--headless", "--frames", std::to_string(frames), "--seed", "1", "--system-lang", "en",
          "--window", "64x36", "--data-dir", data.string()};
}

// A map as text with its keys in one order, whoever printed it.
std::string canonical(const std::string& json) {
  auto j = nlohmann::json::parse(json, nullptr, false);
  return j.is_discarded() ? "" : j.dump();
}

// Starts the game binary on `data`; its output goes nowhere.
pid_t spawn_game(const fs::path& data, int frames) {
  const std::string bin = std::string(TEST_BINARY_DIR) + "/game";
  std::vector<std::string> args = game_args(data, frames);
  args.insert(args.begin(), bin);
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(bin.c_str(), argv.data());
    _exit(127);
  }
  return pid;
}

// The map --print-save prints for `file`, or "" when it refuses the file.
std::string print_save(const fs::path& file, const fs::path& out) {
  const std::string cmd = std::string(TEST_BINARY_DIR) + "/game --print-save " + file.string() + " > " +
                          out.string() + " 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return "";
  auto text = eng::storage::read_file(out);
  return text ? canonical(*text) : "";
}

std::string map_text(const fs::path& file) {
  auto bytes = eng::storage::read_file(file);
  if (!bytes) return "";
  auto m = eng::storage::decode_map(*bytes);
  return m ? canonical(m->dump()) : "";
}

// The games started and not yet reaped; whatever ends the test kills and
// reaps them, so none writes into the test's folder after it is removed.
class Children {
 public:
  ~Children() {
    for (pid_t pid : pids_) kill(pid, SIGKILL);
    for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
  }
  void add(pid_t pid) { pids_.push_back(pid); }
  int reap(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    pids_.erase(std::remove(pids_.begin(), pids_.end(), pid), pids_.end());
    return status;
  }

 private:
  std::vector<pid_t> pids_;
};

// Whether a killed game left a temporary of a write it had begun.
bool has_temporary(const fs::path& dir) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
  return false;
}

void copy_saves(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const char* f : kFiles) fs::copy_file(from / f, to / f);
}

TEST(SavesUnderKill, EveryFileReadsBackAsTheOldOrANewMap) {
  fs::path folder;
  {
    test_support::TempDir dir("kill-save");
    folder = dir.dir();
    Children children;  // reaped before the folder goes
    const fs::path before = dir.dir() / "before", run = dir.dir() / "run", out = dir.dir() / "print.json";

    // The files as a first start leaves them: the "old" maps.
    fs::create_directories(before);
    {
      eng::testing::Driver first(game::install, game_args(before));
      ASSERT_TRUE(first.ok());
      first.frames(kFrames);
    }
    std::map<std::string, std::set<std::string>> allowed;
    std::map<std::string, std::string> last;  // the map each file ends with
    int last_write = 0;                        // frames until the last new map
    for (const char* f : kFiles) {
      ASSERT_NE(map_text(before / f), "") << f;
      allowed[f].insert(map_text(before / f));
    }
    // Every map the next start writes, frame by frame, as long as a killed
    // game may run.
    copy_saves(before, run);
    {
      eng::testing::Driver second(game::install, game_args(run, kFrames + kLinger));
      ASSERT_TRUE(second.ok());
      for (int i = 0; i < kFrames + kLinger; ++i) {
        second.frames(1);
        for (const char* f : kFiles)
          if (allowed[f].insert(map_text(run / f)).second) last_write = i + 1;
      }
      for (const char* f : kFiles) last[f] = map_text(run / f);
    }
    ASSERT_GT(allowed["setting.json"].size(), 1u) << "the start-up must write the settings";

    // How long a run to its last write takes, the fastest of three: the
    // kills fall anywhere within it.
    const int frames = last_write + 2;
    int64_t whole = 0;
    for (int i = 0; i < 3; ++i) {
      copy_saves(before, run);
      const auto t0 = std::chrono::steady_clock::now();
      pid_t pid = spawn_game(run, frames);
      ASSERT_GT(pid, 0);
      children.add(pid);
      const int status = children.reap(pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      const int64_t us =
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
      whole = i == 0 ? us : std::min(whole, us);
    }

    // Eight games at a time, each on its own copy and killed at its own
    // moment, until enough kills landed before the writes were done (a kill
    // that comes after them is a trial all the same, but counts for nothing).
    constexpr int kAtOnce = 8;
    std::mt19937_64 rng(13);
    std::uniform_int_distribution<int64_t> when(0, whole);
    int trials = 0, landed = 0, mid_write = 0;
    std::map<std::string, int> seen_new;
    while (landed < kKills && trials < kMaxTrials) {
      struct Game {
        fs::path dir;
        pid_t pid = 0;
        std::chrono::steady_clock::time_point kill_at;
      };
      std::vector<Game> games;
      for (int j = 0; j < kAtOnce && trials + j < kMaxTrials; ++j) {
        Game game;
        game.dir = dir.dir() / ("run" + std::to_string(j));
        copy_saves(before, game.dir);
        game.pid = spawn_game(game.dir, frames + kLinger);
        ASSERT_GT(game.pid, 0);
        children.add(game.pid);
        game.kill_at = std::chrono::steady_clock::now() + std::chrono::microseconds(when(rng));
        games.push_back(game);
      }
      std::vector<Game> by_time = games;
      std::sort(by_time.begin(), by_time.end(), [](const Game& a, const Game& b) { return a.kill_at < b.kill_at; });
      for (const Game& game : by_time) {
        std::this_thread::sleep_until(game.kill_at);
        kill(game.pid, SIGKILL);
      }
      for (size_t j = 0; j < games.size(); ++j) {
        // A game that ended before its kill came is a trial that counts
        // for nothing.
        const bool killed = WIFSIGNALED(children.reap(games[j].pid));
        bool done = true;  // every file holds its last map
        for (const char* f : kFiles) {
          SCOPED_TRACE(std::string(f) + ", trial " + std::to_string(trials + static_cast<int>(j)));
          // The settings through the game's own --print-save; the other two
          // through the same reader in this process.
          const bool settings = std::string(f) == "setting.json";
          const std::string printed = settings ? print_save(games[j].dir / f, out) : map_text(games[j].dir / f);
          ASSERT_NE(printed, "") << "the file does not read back as a map";
          EXPECT_EQ(allowed[f].count(printed), 1u) << printed;
          if (printed != map_text(before / f)) ++seen_new[f];
          if (printed != last[f]) done = false;
        }
        if (killed && !done) ++landed;
        if (has_temporary(games[j].dir)) ++mid_write;
      }
      trials += static_cast<int>(games.size());
    }
    std::printf(
        "kills: %d trials, %d before the writes were done, %d in the middle of a write, new settings map read back "
        "after %d\n",
        trials, landed, mid_write, seen_new["setting.json"]);
    EXPECT_GE(landed, kKills);
  }
  // Nothing of the games is left behind, temporaries of killed writes neither.
  EXPECT_FALSE(fs::exists(folder)) << folder;
}

}  // namespace
