// In-process test driver over the real runner: runs frames headless, feeds
// touches and keys in window pixels, and reads back rooms, save files,
// analytics lines, sounds and the screen.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runner.h"
#include "engine/storage.h"

namespace eng::testing {

class Driver {
 public:
  // `args` are runner flags; --headless is implied, and --data-dir defaults
  // to a fresh temporary folder that is removed at the end.
  explicit Driver(GameInstall install, std::vector<std::string> args = {});
  ~Driver();

  bool ok() const { return runner_->ok(); }
  Runner& runner() { return *runner_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // Runs n frames (stops early when the game quits); returns frames run.
  int frames(int n);
  // Runs frames until pred() holds or `limit` frames passed; true if it held.
  template <class P>
  bool until(P pred, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) return true;
      if (frames(1) == 0) return pred();
    }
    return pred();
  }

  // Input on the next frame, in window pixels.
  void down(int finger, double x, double y);
  void move(int finger, double x, double y);
  void up(int finger, double x, double y);
  // Finger 0 down now and up two frames later (runs those frames).
  void tap(double x, double y);
  // Down, moves in `steps` frames to (x2, y2), up (runs those frames).
  void drag(double x1, double y1, double x2, double y2, int steps = 10);
  void back();
  void key(const std::string& name);

  // Window pixel of a room position through the current view and letterbox.
  std::pair<double, double> room_to_window(double rx, double ry) const;

  int room() const;
  std::string room_name() const;
  std::optional<storage::Map> save(const std::string& file_name) const;
  std::vector<nlohmann::json> analytics() const;
  std::vector<std::string> sounds_started() const;  // names, in order
  std::vector<uint8_t> screen() const;               // RGBA of the last frame
  uint32_t screen_pixel(int x, int y) const;          // 0xAARRGGBB

 private:
  std::filesystem::path data_dir_;
  bool own_dir_ = false;
  std::unique_ptr<Runner> runner_;
};

}  // namespace eng::testing
