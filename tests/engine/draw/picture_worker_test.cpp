// Pictures decoded ahead on the engine's worker: they land between frames
// (pictures_take_decoded, the runner's call), a load of one uploads without
// a decode, a load racing its decode gets it once, and shutdown with work
// queued ends cleanly.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "draw_fixture.h"
#include "engine/draw/decode_worker.h"
#include "engine/frame_loop.h"
#include "engine/storage.h"
#include "tests/game/support/temp_dir.h"

namespace gfx = eng::gfx;
using eng::gfx::detail::DecodeWorker;
using namespace drawtest;

namespace {

class PictureWorker : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    eng::storage::assets::clear_roots();
    eng::storage::assets::add_root(tmp_.dir());
    gfx::picture_cache_clear();
  }
  void TearDown() override {
    eng::gfx::detail::decode_worker().hold(false);
    DrawTest::TearDown();
    eng::storage::assets::clear_roots();
    gfx::picture_cache_clear();
  }

  // A w x h picture whose every pixel differs from its neighbours, so a
  // decode mixed up with another would show.
  std::string picture(const std::string& name, int w, int h, int seed) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    uint32_t v = 2166136261u ^ uint32_t(seed);
    for (auto& b : px) b = uint8_t((v = v * 16777619u + 7) >> 24);
    EXPECT_TRUE(gfx::save_png((tmp_.dir() / name).string(), px, w, h));
    return name;
  }

  // Waits (without drawing a frame) until the worker has nothing left.
  static void worker_idle() {
    for (int i = 0; i < 20000 && gfx::picture_prefetch_pending() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(gfx::picture_prefetch_pending(), 0u);
  }

  struct Loaded {
    int w, h, frames;
    double xo, yo;
    std::vector<uint8_t> px;
    bool operator==(const Loaded&) const = default;
  };
  static Loaded load(const std::string& path, int frames = 1) {
    eng::SpriteId s = gfx::sprite_load(path, frames);
    EXPECT_TRUE(gfx::sprite_exists(s)) << path;
    Loaded l{gfx::sprite_width(s), gfx::sprite_height(s), gfx::sprite_frames(s), gfx::sprite_xorigin(s),
             gfx::sprite_yorigin(s), gfx::sprite_pixels(s, 1)};
    gfx::sprite_delete(s);
    return l;
  }
  // What a load with nothing kept and nothing ahead gives.
  static Loaded fresh(const std::string& path, int frames = 1) {
    gfx::picture_cache_clear();
    return load(path, frames);
  }

  test_support::TempDir tmp_{"draw-worker"};
};

TEST_F(PictureWorker, DecodesLandBetweenFramesAndTheLoadOnlyUploads) {
  const std::string a = picture("a.png", 64, 32, 1), b = picture("b.png", 30, 20, 2);
  const Loaded want = fresh(a, 2);
  gfx::picture_cache_clear();

  const uint64_t loads_decoded = gfx::picture_decodes(), ahead = gfx::picture_prefetch_decodes();
  gfx::prefetch_pictures({a, b});
  worker_idle();
  EXPECT_EQ(gfx::picture_prefetch_decodes(), ahead + 2);
  // Decoded, but nothing is handed to the game before the frame boundary.
  EXPECT_EQ(gfx::picture_cache_bytes(), 0u);
  gfx::pictures_take_decoded();
  EXPECT_EQ(gfx::picture_cache_bytes(), size_t(64 * 32 + 30 * 20) * 4);

  // Asked again: kept already, nothing queued.
  gfx::prefetch_pictures({a, b});
  EXPECT_EQ(gfx::picture_prefetch_pending(), 0u);

  // The load decodes nothing and gives what a fresh load gives, with its own
  // origin: an origin set on an earlier sprite of the file is not kept.
  eng::SpriteId first = gfx::sprite_load(a, 2);
  gfx::sprite_set_origin(first, 16, 16);
  gfx::sprite_delete(first);
  EXPECT_EQ(load(a, 2), want);
  EXPECT_EQ(load(b).w, 30);
  EXPECT_EQ(gfx::picture_decodes(), loads_decoded);
  EXPECT_EQ(gfx::picture_prefetch_decodes(), ahead + 2);
}

TEST_F(PictureWorker, ALoadFindingItsFileQueuedOrBeingDecodedGetsItDecodedOnce) {
  const std::string a = picture("a.png", 512, 256, 3), b = picture("b.png", 256, 128, 4);
  const Loaded want_a = fresh(a), want_b = fresh(b);
  gfx::picture_cache_clear();
  DecodeWorker& worker = eng::gfx::detail::decode_worker();
  worker.hold(true);  // the worker stops with `a` taken, before decoding it
  gfx::prefetch_pictures({a, b});
  for (int i = 0; i < 20000 && worker.busy() != a; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(worker.busy(), a);
  const uint64_t decodes = gfx::picture_decodes(), ahead = gfx::picture_prefetch_decodes();

  // Still queued: the load takes it back and decodes it itself.
  EXPECT_EQ(load(b), want_b);
  EXPECT_EQ(gfx::picture_decodes(), decodes + 1);

  // Being decoded: the load waits for the worker's decode and takes it.
  std::thread let_go([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    worker.hold(false);
  });
  EXPECT_EQ(load(a), want_a);
  let_go.join();
  EXPECT_EQ(gfx::picture_decodes(), decodes + 1);
  EXPECT_EQ(gfx::picture_prefetch_decodes(), ahead + 1);
  worker_idle();
  gfx::pictures_take_decoded();  // nothing is left to land twice
  EXPECT_EQ(gfx::picture_cache_bytes(), size_t(512 * 256 + 256 * 128) * 4);
}

TEST_F(PictureWorker, AFileChangedAfterItsDecodeAheadIsDecodedAnew) {
  const std::string a = picture("a.png", 16, 8, 5);
  gfx::prefetch_pictures({a});
  worker_idle();
  picture("a.png", 8, 8, 6);  // the file changes before the load
  const uint64_t decodes = gfx::picture_decodes();
  const Loaded got = load(a);
  EXPECT_EQ(got.w, 8);
  EXPECT_EQ(gfx::picture_decodes(), decodes + 1);
  gfx::pictures_take_decoded();
  EXPECT_EQ(gfx::picture_cache_bytes(), size_t(8 * 8 * 4));  // the old decode is not kept
  EXPECT_EQ(got, fresh(a));
}

TEST_F(PictureWorker, ShutdownWithWorkQueuedEndsCleanly) {
  std::vector<std::string> files;
  for (int i = 0; i < 12; ++i) files.push_back(picture("q" + std::to_string(i) + ".png", 1024, 256, 40 + i));
  gfx::prefetch_pictures(files);
  gfx::shutdown();  // drops the queue, waits for the decode under way
  EXPECT_EQ(gfx::picture_prefetch_pending(), 0u);
  gfx::pictures_take_decoded();
  EXPECT_EQ(gfx::picture_cache_bytes(), 0u);  // nothing from before the shutdown lands

  // A new context starts the worker again.
  gfx::WindowConfig cfg;
  cfg.width = 64;
  cfg.height = 48;
  cfg.headless = true;
  ASSERT_TRUE(gfx::init(cfg));
  gfx::prefetch_pictures({files[0]});
  worker_idle();
  gfx::pictures_take_decoded();
  EXPECT_EQ(gfx::picture_cache_bytes(), size_t(1024 * 256 * 4));
  gfx::prefetch_pictures(files);  // left queued for the fixture's shutdown
}

TEST_F(PictureWorker, LoadsAreNotedUnderTheirScene) {
  const std::string a = picture("a.png", 8, 8, 1), b = picture("b.png", 8, 8, 2);
  gfx::picture_record_to("scene one");
  load(a);
  load(b);
  load(a);
  EXPECT_FALSE(gfx::sprite_load("missing.png"));
  gfx::picture_record_to("scene two");
  load(b);
  gfx::picture_record_to("");
  load(a);
  EXPECT_EQ(gfx::recorded_pictures("scene one"), (std::vector<std::string>{a, b}));
  EXPECT_EQ(gfx::recorded_pictures("scene two"), (std::vector<std::string>{b}));
  EXPECT_TRUE(gfx::recorded_pictures("").empty());
}

TEST_F(PictureWorker, NotesKeptInTheSaveFolderComeBackOnTheNextStart) {
  test_support::TempDir save("draw-notes");
  eng::storage::set_save_dir(save.dir());
  const std::string a = picture("a.png", 8, 8, 1), b = picture("b.png", 8, 8, 2);
  gfx::picture_records_keep("notes.json");  // none yet: an empty start
  EXPECT_TRUE(gfx::recorded_pictures("menu").empty());
  gfx::picture_record_to("menu");
  load(a);
  gfx::picture_record_add("after menu", "puzzle");
  gfx::picture_record_to("puzzle");  // the menu's notes go to disk on the worker
  load(b);
  worker_idle();
  ASSERT_TRUE(std::filesystem::exists(save.dir() / "notes.json"));
  gfx::shutdown();  // the puzzle's notes go too

  ASSERT_TRUE(gfx::init({64, 48, true}));
  gfx::picture_record_to("elsewhere");
  load(a);
  gfx::picture_records_keep("notes.json");  // a new start: the file's notes, nothing else
  EXPECT_EQ(gfx::recorded_pictures("menu"), std::vector<std::string>{a});
  EXPECT_EQ(gfx::recorded_pictures("after menu"), std::vector<std::string>{"puzzle"});
  EXPECT_EQ(gfx::recorded_pictures("puzzle"), std::vector<std::string>{b});
  EXPECT_TRUE(gfx::recorded_pictures("elsewhere").empty());

  // Damaged or foreign files give no notes; of a file with odd parts, the
  // sound ones are taken.
  struct Case {
    const char* bytes;
    std::vector<std::string> menu;
  };
  for (const Case& c : std::vector<Case>{
           {"{\"version\":1,\"notes\":{\"menu\":[\"a.png\"", {}},
           {"\x89PNG\r\n", {}},
           {"{\"version\":2,\"notes\":{\"menu\":[\"a.png\"]}}", {}},
           {"{\"version\":1,\"notes\":[\"menu\"]}", {}},
           {"{\"version\":1,\"notes\":{\"menu\":[\"a.png\",7,\"\",null,\"b.png\",\"a.png\"],\"x\":3}}",
            {"a.png", "b.png"}}}) {
    ASSERT_TRUE(eng::storage::write_file_atomic(save.dir() / "notes.json", c.bytes));
    gfx::picture_records_keep("notes.json");
    EXPECT_EQ(gfx::recorded_pictures("menu"), c.menu) << c.bytes;
    EXPECT_TRUE(gfx::recorded_pictures("puzzle").empty()) << c.bytes;
  }
  std::filesystem::resize_file(save.dir() / "notes.json", 0);
  gfx::picture_records_keep("notes.json");
  EXPECT_TRUE(gfx::recorded_pictures("menu").empty());
}

}  // namespace
