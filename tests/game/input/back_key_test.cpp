// The back key goes to exactly one instance: the nearest that tracks it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/testing.h"
#include "shell/core/globals.h"
#include "shell/input/mtObj.h"
#include "shell/input/obj_mtPool.h"
#include "shell/rooms.h"
#include "tests/game/support/rooms.h"

namespace {

// Names in the order in which they were called. Both tracker classes write here, so a key
// delivered twice or to a second instance shows up as an extra entry.
std::vector<std::string> got;

// A tracker that is not a touchable (a room background, say).
class PlainTracker : public eng::Instance, public game::BackKeyTracker {
 public:
  explicit PlainTracker(std::string n) : name(std::move(n)) {}
  void on_back_key() override { got.push_back(name); }
  std::string name;
};

// Logs in the same way as PlainTracker but is a touchable as well, so the two kinds can compete
// for one key press.
class TouchTracker : public game::mtObj {
 public:
  explicit TouchTracker(std::string n) : name(std::move(n)) {}
  void on_back_key() override { got.push_back(name); }
  std::string name;
};

void install() {
  test_support::install_rooms({game::rm_menu}, game::rm_menu, {.extra = {game::place<game::obj_mtPool>()}});
}

// Listed in order of creation, which decides between equal depths. A smaller depth is nearer: -990
// wins over -100, and -100 over 2. The enable value is used for touchables only.
struct Tracker {
  const char* name;
  int depth;
  int track;
  bool touchable = false;
  int enable = 1;
};

struct Case {
  const char* title;
  std::vector<Tracker> trackers;
  std::vector<std::string> expected;
};

TEST(BackKey, GoesToTheNearestTracker) {
  const Case cases[] = {
      {"no tracker: the key is dropped", {{"bg", 2, 0}}, {}},
      {"the pause button wins over an open dialog",
       {{"bg", 2, 1}, {"dlg", -100, 1, true}, {"pause_btn", -990, 1, true}},
       {"pause_btn"}},
      {"a dialog that gave up the key passes it on", {{"bg", 2, 1}, {"start_lang", -100, 0, true}}, {"bg"}},
      {"a switched-off touchable still takes the key", {{"bg", 2, 1}, {"btn", -5, 1, true, 0}}, {"btn"}},
      {"equal depth: the first created", {{"first", -7, 1}, {"second", -7, 1, true}}, {"first"}},
      {"at depth 99999 or more nobody is chosen", {{"far", 99999, 1}, {"farther", 100000, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    game::reset_globals();
    got.clear();
    // A new driver for each case, so no tracker of the case before can take the key.
    eng::testing::Driver drv{install};
    // The room must be running before the trackers are put into it.
    drv.frames(1);
    for (const Tracker& t : c.trackers) {
      if (t.touchable) {
        auto* i = eng::instance_create_depth<TouchTracker>(0, 0, t.depth, t.name);
        i->track_back_key = t.track;
        i->mt_enable = t.enable;
      } else {
        eng::instance_create_depth<PlainTracker>(0, 0, t.depth, t.name)->track_back_key = t.track;
      }
    }
    drv.back();
    drv.frames(2);
    // The whole list is compared, so a case also fails when the key reaches the right tracker and
    // then another one.
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
