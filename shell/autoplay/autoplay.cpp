/*
 * Runs the game by itself: once a frame the bot checks which room is running, keeps that room's
 * player and lets it queue gestures on the hand, which sends them as injected touches. Room
 * entries are only counted by the callback; the next frame() call notices them and changes the
 * visit. One g_bot holds the whole run, and without it the callbacks and finish() do nothing and
 * stage_to_start() returns the progress. Once Bot::finish() has run, further frames are ignored.
 */
#include "shell/autoplay/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core.h"
#include "engine/draw.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "engine/runner.h"
#include "shell/autoplay/shell_players.h"
#include "shell/core/globals.h"
#include "shell/navigation/obj_swap_room.h"
#include "shell/pause/obj_pause.h"
#include "shell/rooms.h"
#include "shell/rooms/room_table.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/sound/obj_fsnd.h"
#include "shell/stages/stages.h"

namespace game::autoplay {

namespace {

// Holds one visit at a time. While the bot's own pause is open, held_player_ and held_room_ keep
// the interrupted visit and player_ is the pause player; otherwise held_room_ is kNone.
class Bot {
 public:
  explicit Bot(const Options& o) : opts_(o), hand_(o.seed ^ 0x9e3779b97f4a7c15ULL) {}

  void frame();
  void room_entered() { ++entries_; }
  void finish(int code, const std::string& line);
  int stage_to_start() const;

 private:
  void new_visit(int room);
  // The pause: once a visit of a room with a pause button the bot opens it
  // at a random moment between two moves, and continues from the pause room;
  // the room's player waits meanwhile and plays on afterwards.
  bool maybe_pause();
  void enter_pause();
  void leave_pause();

  Options opts_;
  Hand hand_;
  std::unique_ptr<RoomPlayer> player_;
  uint64_t entries_ = 0, seen_entries_ = 0;
  int room_ = eng::kNone;
  int visit_frames_ = 0;
  int pause_at_ = 0;      // frame of the visit from which the bot may pause
  bool paused_ = false;   // the pause of this visit was asked for
  std::unique_ptr<RoomPlayer> held_player_;  // the paused room's player
  int held_room_ = eng::kNone;
  int stage_shown_ = -1;
  bool played_ = false;  // a stage has been started
  bool stopped_ = false;
};

std::unique_ptr<Bot> g_bot;

void say(const std::string& line) {
  std::printf("autoplay: %s\n", line.c_str());
  std::fflush(stdout);
}

std::string where(int room) {
  return eng::room_name(room) + " (stage " + std::to_string(g().cur_stage) + ")";
}

// Entering any room but these three sets played_, which switches on the end-of-run checks in
// new_visit().
bool is_stage_room(int room) { return room != rm_start && room != rm_menu && room != rm_langSel; }

void Bot::finish(int code, const std::string& line) {
  if (stopped_) return;
  stopped_ = true;
  // A finger still down is lifted now: cancel() queues the lift and step() sends it, since frame()
  // does nothing once stopped_ is set.
  hand_.cancel();
  hand_.step();
  say(line);
  eng::platform::request_quit(code);
}

// The requested first stage counts only until a stage room is entered; after that the saved
// progress leads, or the bot would start the same stage again and again.
int Bot::stage_to_start() const {
  if (opts_.first_stage >= 0 && !played_) return opts_.first_stage;
  return get_progress(g().cur_chapter);
}

void Bot::new_visit(int room) {
  room_ = room;
  visit_frames_ = 0;
  player_.reset();
  held_player_.reset();
  held_room_ = eng::kNone;
  hand_.cancel();
  paused_ = false;
  pause_at_ = hand_.random(20, 240);
  const int stage = g().cur_stage;
  const int last = get_stages_cnt(g().cur_chapter) - 1;
  if (played_) {
    // With stages 2-4 asked for, the first room entered at stage 5 ends the run. Testing played_
    // first keeps a high stage number at startup from ending it before anything was played.
    if (opts_.last_stage >= 0 && stage > opts_.last_stage) {
      finish(0, "stages " + std::to_string(std::max(0, opts_.first_stage)) + "-" +
                    std::to_string(opts_.last_stage) + " played");
      return;
    }
    if (room == rm_menu && get_progress(g().cur_chapter) >= last) {
      finish(0, "chapter played");
      return;
    }
  }
  if (is_stage_room(room)) {
    played_ = true;
    if (stage != stage_shown_) say("stage " + std::to_string(stage));
    stage_shown_ = stage;
  }
  say(eng::room_name(room));
  const RoomSpec* spec = room_spec(room);
  if (!spec || !spec->player) {
    finish(0, "stopping in " + where(room) + ": no controller yet");
    return;
  }
  player_ = spec->player();
}

// visit_frames_ is left alone here and in leave_pause(), so time spent in the pause counts against
// the paused room's budget.
void Bot::enter_pause() {
  held_player_ = std::move(player_);
  held_room_ = room_;
  room_ = rm_pause;
  player_ = std::make_unique<pause_player>();
  say(eng::room_name(rm_pause));
}

void Bot::leave_pause() {
  player_ = std::move(held_player_);
  room_ = held_room_;
  held_room_ = eng::kNone;
  say(eng::room_name(room_) + " continued");
}

bool Bot::maybe_pause() {
  if (paused_ || visit_frames_ < pause_at_) return false;
  const obj_PauseBtn* b = eng::instance_first<obj_PauseBtn>();
  if (!b || !b->mt_enable || !b->visible || eng::instance_exists<obj_pause>()) return false;
  // Set before the tap and cleared only by new_visit(), so a visit gets one attempt at pausing
  // even if the tap opens nothing.
  paused_ = true;
  hand_.tap(b->x, b->y);
  // The button's press animation runs before the pause opens.
  hand_.wait(obj_btn::kTenths + 6);
  return true;
}

void Bot::frame() {
  if (stopped_) return;
  const int room = eng::room_current();
  if (room == eng::kNone) return;
  // Comparing the room alone would miss a restart of the same room; the entry counter catches it
  // and gives the room a fresh player.
  if (entries_ != seen_entries_ || room != room_) {
    seen_entries_ = entries_;
    // Only a pause the bot asked for keeps the visit. Leaving the pause for a room other than the
    // held one falls through to new_visit(), which drops the held player.
    if (room == rm_pause && paused_ && player_ && held_room_ == eng::kNone) {
      enter_pause();
    } else if (room == held_room_ && room_ == rm_pause) {
      leave_pause();
    } else {
      new_visit(room);
      if (stopped_) return;
    }
  }
  if (!player_) return;
  const int budget = (held_player_ ? held_player_ : player_)->frame_budget();
  if (++visit_frames_ > budget) {
    finish(1, where(room) + " not finished within " + std::to_string(budget) + " frames");
    return;
  }
  // The order matters: maybe_pause() is asked only with an idle hand and open input, so its tap
  // lands between two moves, and act() is skipped when it queued one.
  if (!hand_.busy() && !input_held() && !maybe_pause()) player_->act(hand_);
  // Runs even while input is held, so a started gesture still finishes, and after act(), so a new
  // gesture begins in the same frame.
  hand_.step();
}

}  // namespace

// Scales the position's share of the view onto the drawn area. With a view from 0 to 1024 and an
// area 512 wide starting at 100, rx 512 gives 100 + 0.5 * 512 = 356. A view without size returns
// the input and avoids dividing by zero.
eng::Vec2 room_to_window(double rx, double ry) {
  const eng::Rect v = eng::gfx::view_rect();
  const eng::Rect a = eng::gfx::app_surface_window_rect();
  if (v.width() <= 0 || v.height() <= 0) return {rx, ry};
  return {a.left + (rx - v.left) / v.width() * a.width(), a.top + (ry - v.top) / v.height() * a.height()};
}

// ---- the hand ------------------------------------------------------------------

void Hand::tap(double x, double y) {
  steps_.push_back({Kind::down, x, y, 2});
  steps_.push_back({Kind::up, x, y, 0});
}

void Hand::drag(double x1, double y1, double x2, double y2, int frames) {
  // At least one step, because the count divides below. A drag from x 0 to 100 in 10 frames moves
  // to 10, 20 and so on up to 100, then lifts a frame later.
  frames = std::max(1, frames);
  steps_.push_back({Kind::down, x1, y1, 1});
  for (int i = 1; i <= frames; ++i) {
    const double t = static_cast<double>(i) / frames;
    steps_.push_back({Kind::move, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t, 1});
  }
  steps_.push_back({Kind::up, x2, y2, 0});
}

void Hand::back() { steps_.push_back({Kind::back, 0, 0, 0}); }

void Hand::wait(int frames) {
  if (frames <= 0) return;
  if (steps_.empty()) {
    wait_ += frames;
  } else {
    // The wait hangs on the last queued event and so starts after it: tap() then wait(6) leaves
    // six frames after the lift.
    steps_.back().wait += frames;
  }
}

void Hand::think(int lo, int hi) { wait(random(lo, hi)); }

int Hand::random(int lo, int hi) {
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

void Hand::cancel() {
  steps_.clear();
  wait_ = 0;
  // The lift goes to the last sent position and is queued, not sent, so the hand stays busy until
  // the next step().
  if (down_) steps_.push_back({Kind::up, last_x_, last_y_, 0});
}

void Hand::send(const Step& s) {
  const eng::Vec2 w = room_to_window(s.x, s.y);
  switch (s.kind) {
    case Kind::down:
      eng::input::inject_down(0, w.x, w.y);
      down_ = true;
      break;
    case Kind::move: eng::input::inject_move(0, w.x, w.y); break;
    case Kind::up:
      eng::input::inject_up(0, w.x, w.y);
      down_ = false;
      break;
    case Kind::back: eng::input::inject_back(); break;
  }
  last_x_ = s.x;
  last_y_ = s.y;
}

// Sends events until one carries a wait, so events with wait 0 share a frame with the next one. A
// tap's down has wait 2: wait_ becomes 1, the next frame uses it up, and the lift goes out on the
// frame after.
void Hand::step() {
  if (wait_ > 0) {
    --wait_;
    return;
  }
  while (!steps_.empty()) {
    const Step s = steps_.front();
    steps_.pop_front();
    send(s);
    if (s.wait > 0) {
      wait_ = s.wait - 1;  // this frame counts
      return;
    }
  }
}

// ---- the bot ---------------------------------------------------------------------

void start(const Options& options) {
  g_bot = std::make_unique<Bot>(options);
  // Both callbacks test g_bot because stop() takes back the input source but not this one.
  eng::on_room_entered([](int) {
    if (g_bot) g_bot->room_entered();
  });
  eng::set_input_source([] {
    if (g_bot) g_bot->frame();
  });
}

void start_from_run_options() {
  const eng::RunOptions& o = eng::run_options();
  if (!o.autoplay) {
    g_bot.reset();
    return;
  }
  Options b;
  b.seed = o.seed;
  b.first_stage = o.autoplay_first;
  b.last_stage = o.autoplay_last;
  start(b);
}

void stop() {
  eng::set_input_source({});
  g_bot.reset();
}

bool running() { return g_bot != nullptr; }

void finish(int exit_code, const std::string& line) {
  if (g_bot) g_bot->finish(exit_code, line);
}

int stage_to_start() { return g_bot ? g_bot->stage_to_start() : get_progress(g().cur_chapter); }

bool input_held() { return eng::instance_exists<obj_win_end>() || eng::instance_exists<obj_swap_room>(); }

bool voice_line_playing() { return eng::instance_exists<obj_fsnd>(); }

std::vector<int> rooms_with_players() {
  std::vector<int> out;
  for (const RoomSpec& r : room_table())
    if (r.player) out.push_back(r.id);
  return out;
}

}  // namespace game::autoplay
