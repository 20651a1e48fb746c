/*
 * Tests the saving of flat key-value maps and the lookup of asset files. A map is stored as a
 * one-line header, holding a version, the payload length and a CRC-32, followed by JSON; it is
 * written to a temporary file that is then renamed over the target. The MapFormat tests work on
 * byte strings alone, while the StorageFiles tests use real files in a folder of their own. The
 * save directory and the asset roots are process-wide, so the fixture clears them after each test.
 */
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/storage.h"

namespace fs = std::filesystem;
using eng::storage::Map;
namespace st = eng::storage;

namespace {

// A fresh folder per test, removed afterwards; asset roots and the save
// directory are cleared too.
class StorageFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Suite name, test name and process id together make the path unique, so tests running in
    // parallel processes do not share files.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("base_tests-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    st::assets::clear_roots();
    st::set_save_dir({});
    fs::remove_all(dir_);
  }
  // Writes straight to disk without the storage module, so a test can plant damaged or leftover
  // files. The unnamed stream is destroyed at the end of its statement, which flushes and closes
  // the file before the function returns.
  static void write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  fs::path dir_;
};

// Covers the values most likely to change on the way: zero, an integer beyond 32 bits, a real
// number that looks whole, non-ASCII text and an empty text. The insertion order counts too, as
// the round-trip test compares it.
Map sample_map() {
  Map m;
  m["na"] = 3;
  m["rate"] = 0;
  m["lang"] = "XX";
  m["volume"] = 0.5;
  m["whole_real"] = 2.0;
  m["big"] = 1234567890123LL;
  m["negative"] = -7;
  m["name"] = "Ünïcødé 恐竜 🦕";
  m["empty"] = "";
  return m;
}

// Frames a raw payload the way docs/save-format.md describes, with a CRC-32
// computed bit by bit here, independently of the engine's table.
std::string framed(const std::string& payload) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : payload) {
    c ^= b;
    // Handles one bit per pass: 0u - (c & 1u) is all ones when the low bit is set and zero
    // otherwise, so the polynomial is mixed in only for a set bit.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  // Eight hex digits and the closing zero byte. The zero padding of %08x keeps the checksum at a
  // fixed width even when its leading digits are zero.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(~c));
  return "DINOSAVE 1 " + std::to_string(payload.size()) + " " + crc + "\n" + payload;
}

}  // namespace

// ---- key-value maps ------------------------------------------------------------

TEST(MapFormat, RoundTripKeepsOrderTypesAndTexts) {
  const Map m = sample_map();
  auto back = st::decode_map(st::encode_map(m));
  ASSERT_TRUE(back.has_value());

  std::vector<std::string> keys;
  for (const auto& [k, v] : back->items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"na", "rate", "lang", "volume", "whole_real", "big", "negative",
                                            "name", "empty"}));
  EXPECT_TRUE((*back)["na"].is_number_integer());
  EXPECT_EQ((*back)["na"].get<int>(), 3);
  EXPECT_TRUE((*back)["whole_real"].is_number_float()) << "2.0 must not come back as the integer 2";
  EXPECT_DOUBLE_EQ((*back)["volume"].get<double>(), 0.5);
  EXPECT_EQ((*back)["big"].get<long long>(), 1234567890123LL);
  EXPECT_EQ((*back)["negative"].get<int>(), -7);
  EXPECT_EQ((*back)["name"].get<std::string>(), "Ünïcødé 恐竜 🦕");
  // The JSON library treats 2 and 2.0 as equal, so this comparison could not notice a changed
  // number type; the type checks above are needed for that.
  EXPECT_EQ(*back, m);
}

TEST(MapFormat, HeaderNamesLengthAndChecksum) {
  // The CRC-32 of {"a":1} is fixed by the zip/PNG definition, so saves stay
  // readable by any later build.
  EXPECT_EQ(st::encode_map(Map{{"a", 1}}), "DINOSAVE 1 7 561bacaf\n{\"a\":1}");
}

TEST(MapFormat, CorruptInputsReadAsNoMap) {
  const std::string good = st::encode_map(sample_map());
  // The newline separates header and payload: nl + 5 falls inside the payload and nl - 1 is the
  // last checksum digit, so each kind of damage hits a known part.
  const size_t nl = good.find('\n');
  std::string flipped = good;
  flipped[nl + 5] ^= 0x01;
  std::string bad_crc = good;
  // Becomes 0, or 1 if it was 0, so the digit really changes whatever it was.
  bad_crc[nl - 1] = bad_crc[nl - 1] == '0' ? '1' : '0';

  // The cuts at 8 and 10 skip "DINOSAVE" and "DINOSAVE 1", so only the magic or the version
  // differs and the rest stays intact. The framed cases carry a correct length and checksum, so
  // they get as far as the check of the content.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty file", ""},
      {"header only", good.substr(0, nl + 1)},
      {"truncated payload", good.substr(0, good.size() - 3)},
      {"one flipped payload byte", flipped},
      {"one changed checksum digit", bad_crc},
      {"extra bytes after the payload", good + "x"},
      {"wrong magic", "DINOSAVF" + good.substr(8)},
      {"wrong version", "DINOSAVE 2" + good.substr(10)},
      {"plain JSON without header", sample_map().dump()},
      // Correctly framed, but the content is not a flat map.
      {"JSON array", framed("[1,2,3]")},
      {"nested object value", framed(R"({"a":{"b":1}})")},
      {"array value", framed(R"({"a":[1]})")},
      {"boolean value", framed(R"({"a":true})")},
      {"null value", framed(R"({"a":null})")},
      {"invalid JSON", framed(R"({"a":1)")},
      {"bare number", framed("5")},
  };
  for (const auto& [what, bytes] : cases) {
    EXPECT_FALSE(st::decode_map(bytes).has_value()) << what;
  }
  // The framing helper itself yields readable files.
  EXPECT_TRUE(st::decode_map(framed(R"({"a":1,"b":"x"})")).has_value());
}

TEST(MapFormat, SaveRefusesValuesThatWouldNotReadBack) {
  // The same kinds of value that decode_map turns down on reading are refused before writing; the
  // two sides have to stay in step, or a save could succeed and then fail to load.
  EXPECT_FALSE(st::valid_map(Map{{"a", true}}));
  EXPECT_FALSE(st::valid_map(Map{{"a", Map{{"b", 1}}}}));
  EXPECT_FALSE(st::valid_map(Map::array({1, 2})));
  EXPECT_TRUE(st::valid_map(sample_map()));
}

// ---- files -------------------------------------------------------------------------

TEST_F(StorageFiles, SaveDirIsCreatedAndMapsRoundTripThroughFiles) {
  // Two levels are missing here, so set_save_dir has to create the parent folder as well.
  const fs::path save = dir_ / "nested" / "save";
  st::set_save_dir(save);
  EXPECT_TRUE(fs::is_directory(save));
  EXPECT_EQ(st::save_path("setting.json"), save / "setting.json");

  EXPECT_FALSE(st::map_file_exists("setting.json"));
  EXPECT_FALSE(st::map_load("setting.json").has_value());
  ASSERT_TRUE(st::map_save("setting.json", sample_map()));
  EXPECT_TRUE(st::map_file_exists("setting.json"));
  EXPECT_EQ(st::map_load("setting.json"), sample_map());
  EXPECT_FALSE(st::map_save("setting.json", Map{{"bad", nullptr}}));
  EXPECT_EQ(st::map_load("setting.json"), sample_map()) << "a refused save leaves the file alone";
}

TEST_F(StorageFiles, CrashBeforeRenameKeepsTheOldFile) {
  st::set_save_dir(dir_);
  const Map old_map{{"run", 4}};
  ASSERT_TRUE(st::map_save("setting.json", old_map));

  // A crash mid-save leaves a half-written temporary next to the target.
  const Map new_map{{"run", 5}};
  // Ten bytes reach just to the end of "DINOSAVE 1", so the leftovers do not form a readable map.
  const std::string half = st::encode_map(new_map).substr(0, 10);
  // This leftover has the very name the next save will use for its own temporary, so that save
  // must overwrite it. The one with the other process id must simply not get in the way.
  write(dir_ / ("setting.json.tmp-" + std::to_string(getpid())), half);
  write(dir_ / "setting.json.tmp-99999", half);
  EXPECT_EQ(st::map_load("setting.json"), old_map);

  // The next save goes through regardless of the leftovers.
  ASSERT_TRUE(st::map_save("setting.json", new_map));
  EXPECT_EQ(st::map_load("setting.json"), new_map);
  EXPECT_FALSE(fs::exists(dir_ / ("setting.json.tmp-" + std::to_string(getpid()))));
}

TEST_F(StorageFiles, AtomicWriteReplacesWholeFileAndFailsCleanly) {
  st::set_save_dir(dir_);
  ASSERT_TRUE(st::write_file_atomic("a.txt", std::string(1000, 'x')));
  // The new text is shorter than the old one, so overwriting in place without cutting the file
  // would leave x's behind "short". A relative name and the absolute path inside the save
  // directory must reach the same file.
  ASSERT_TRUE(st::write_file_atomic(dir_ / "a.txt", "short"));
  EXPECT_EQ(st::read_file("a.txt"), "short");
  EXPECT_EQ(st::read_file(dir_ / "a.txt"), "short");
  // The writer does not create missing parent folders; it reports failure instead.
  EXPECT_FALSE(st::write_file_atomic(dir_ / "missing-folder" / "b.txt", "x"));
  EXPECT_FALSE(st::read_file("nothing.txt").has_value());
}

// The remote-asset worker saves its index while the main thread saves
// settings: writes of different files from several threads are all counted
// and all land whole.
TEST_F(StorageFiles, WritesFromSeveralThreadsAreCountedAndLandWhole) {
  st::set_save_dir(dir_);
  constexpr int kThreads = 6;
  constexpr int kWrites = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread keeps to its own file, because the temporary's name is built from the target
    // name and the process id, and two threads saving one target would share it. t is captured by
    // value since the loop goes on changing it while the threads run.
    threads.emplace_back([t] {
      for (int i = 0; i < kWrites; ++i)
        st::write_file_atomic("file" + std::to_string(t) + ".txt", std::string(100 + i, 'a' + t));
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    const std::string name = "file" + std::to_string(t) + ".txt";
    // Increments lost between threads would leave a count below 40. The last write has i = 39, so
    // each file must end as 139 copies of its thread's letter.
    EXPECT_EQ(st::write_count(name), static_cast<uint64_t>(kWrites)) << name;
    EXPECT_EQ(st::read_file(name), std::string(100 + kWrites - 1, 'a' + t)) << name;
  }
}

// ---- asset file system ------------------------------------------------------------

TEST(AssetPaths, RefusesUnsafeNames) {
  // Refused are an empty name, a ".." component, an absolute path or drive prefix, a backslash and
  // a zero byte. The explicit length of 3 keeps the embedded zero, where a plain literal would end
  // after "a".
  const std::vector<std::string> refused = {
      "",           "../x",       "a/../../b", "a/..",     "..",          "/etc/passwd",
      "C:/Windows", "c:x",        "a\\b",      "..\\x",    std::string("a\0b", 3),
  };
  for (const auto& p : refused) EXPECT_FALSE(st::assets::valid_path(p)) << p;
  // Two dots count only as a whole path component, so a simple search for ".." would wrongly
  // refuse names such as a..b/c.
  for (const std::string p : {"a", "sprites/btn.png", "sound/en/intro.ogg", "a..b/c", "..a", "b.."})
    EXPECT_TRUE(st::assets::valid_path(p)) << p;
}

TEST_F(StorageFiles, LaterRootWinsAndMissingFilesFallThrough) {
  write(dir_ / "base/sound/intro.ogg", "base intro");
  write(dir_ / "base/sound/click.ogg", "base click");
  write(dir_ / "pack/sound/intro.ogg", "pack intro");
  st::assets::add_root(dir_ / "base");
  st::assets::add_root(dir_ / "pack");

  EXPECT_EQ(st::assets::read("sound/intro.ogg"), "pack intro");
  EXPECT_EQ(st::assets::read("sound/click.ogg"), "base click");
  const auto full = st::assets::resolve("sound/click.ogg");
  ASSERT_TRUE(full.has_value());
  EXPECT_TRUE(full->is_absolute());
  // Compares the files themselves, not the path texts, because the temporary folder may be reached
  // through a link and then be spelled differently once resolved.
  EXPECT_TRUE(fs::equivalent(*full, dir_ / "base/sound/click.ogg"));
  EXPECT_FALSE(st::assets::exists("sound/none.ogg"));
  EXPECT_FALSE(st::assets::exists("sound")) << "folders are not assets";

  st::assets::clear_roots();
  EXPECT_FALSE(st::assets::exists("sound/intro.ogg"));
}

TEST_F(StorageFiles, SymlinkOutOfTheRootIsRefused) {
  write(dir_ / "secret.txt", "secret");
  write(dir_ / "assets2/other.txt", "sibling");
  write(dir_ / "assets/inside.txt", "inside");
  // These names contain nothing that valid_path refuses; only following the link shows that its
  // target lies outside the root.
  fs::create_symlink(dir_ / "secret.txt", dir_ / "assets/escape.txt");
  fs::create_directory_symlink(dir_ / "assets2", dir_ / "assets/sib");
  fs::create_symlink(dir_ / "assets/inside.txt", dir_ / "assets/alias.txt");
  st::assets::add_root(dir_ / "assets");

  EXPECT_FALSE(st::assets::read("escape.txt").has_value());
  EXPECT_FALSE(st::assets::exists("sib/other.txt")) << "a sibling folder sharing the prefix is outside";
  EXPECT_EQ(st::assets::read("alias.txt"), "inside") << "links within the root are fine";
}

// ---- damaged, oversized and unwritable files ----------------------------------------

namespace {

// A framed payload of n keys "k0".."k<n-1>", each 0.
std::string many_keys(size_t n) {
  std::string p = "{";
  // The comma goes before every key but the first, so n = 2 gives {"k0":0,"k1":0}.
  for (size_t i = 0; i < n; ++i) p += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
  return framed(p + "}");
}

// Both parts must be in the same line, so a file name from one message and an error from another
// do not count. Older lines are searched too, so callers clear the log first.
bool logged_containing(const std::string& a, const std::string& b) {
  for (const std::string& line : eng::platform::recent_log())
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(MapFormat, SizeAndKeyCapsReadAsCorruptBeforeTheMapIsBuilt) {
  // What the game writes is far below the caps.
  EXPECT_TRUE(st::decode_map(many_keys(st::kMaxMapKeys)).has_value());
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  };
  // The first case is small enough to pass the size cap and so reaches the key count. The other
  // two are stopped by size: the long text alone has kMaxMapBytes letters, and the key and quotes
  // around it push the payload over.
  const Case cases[] = {
      {"more keys than the cap, small file", many_keys(st::kMaxMapKeys + 1), "more keys"},
      {"200,000 keys", many_keys(200000), "larger than any save"},
      {"one long text", framed(R"({"a":")" + std::string(st::kMaxMapBytes, 'x') + "\"}"), "larger than any save"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(st::decode_map(c.bytes, &why).has_value()) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
  }
}

TEST(MapFormat, EveryRefusalSaysWhy) {
  const std::string good = st::encode_map(sample_map());
  const size_t nl = good.find('\n');
  std::string flipped = good;
  flipped[nl + 5] ^= 0x01;
  // Each input gets past the checks that come before the one it is meant to fail. The flipped
  // byte, for instance, leaves the length right, so the reason has to be the checksum and not
  // truncation.
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"", "empty"},
      {good.substr(0, good.size() - 3), "truncated"},
      {good + "x", "trailing"},
      {flipped, "checksum"},
      {"DINOSAVE 2" + good.substr(10), "version"},
      {sample_map().dump(), "header"},
      {framed(R"({"a":{"b":1}})"), "numbers and texts"},
      {framed(R"({"a":1)"), "JSON"},
  };
  for (const auto& [bytes, why_part] : cases) {
    std::string why;
    EXPECT_FALSE(st::decode_map(bytes, &why).has_value());
    EXPECT_NE(why.find(why_part), std::string::npos) << "got: " << why;
  }
}

TEST_F(StorageFiles, MapReadTellsAMissingFileFromADamagedOne) {
  st::set_save_dir(dir_);
  // A missing file has a flag of its own, so a caller can tell a first start from lost data; a
  // damaged file comes with a problem text instead.
  auto missing = st::map_read("setting.json");
  EXPECT_TRUE(missing.missing);
  EXPECT_FALSE(missing.map);

  write(dir_ / "setting.json", "garbage");
  auto bad = st::map_read("setting.json");
  EXPECT_FALSE(bad.missing);
  EXPECT_FALSE(bad.map);
  EXPECT_FALSE(bad.problem.empty());

  // Oversized: refused by its size alone.
  write(dir_ / "setting.json", std::string(st::kMaxMapBytes + 1, ' '));
  // One byte over the cap. A file of spaces would fail on its header too, so this reason shows
  // that the size is looked at first.
  EXPECT_NE(st::map_read("setting.json").problem.find("larger than any save"), std::string::npos);

  fs::remove(dir_ / "setting.json");
  fs::create_directories(dir_ / "setting.json");
  EXPECT_EQ(st::map_read("setting.json").problem, "not a regular file");
}

TEST_F(StorageFiles, SetAsideKeepsTheBytesAndOnlyTheNewestFewCopies) {
  st::set_save_dir(dir_);
  std::vector<std::string> kept;
  // Two rounds more than the limit, so the two oldest copies have to go. The names must differ
  // from round to round, or a later copy would replace an earlier one and the count below would
  // fall short.
  for (int i = 0; i < st::kKeepBadCopies + 2; ++i) {
    write(dir_ / "setting.json", "damaged " + std::to_string(i));
    const std::string name = st::set_aside("setting.json");
    ASSERT_EQ(name.rfind("setting.json.bad-", 0), 0u) << name;
    EXPECT_FALSE(fs::exists(dir_ / "setting.json"));
    EXPECT_EQ(st::read_file(name), "damaged " + std::to_string(i));
    kept.push_back(name);
  }
  int copies = 0;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("setting.json.bad-", 0) == 0) ++copies;
  EXPECT_EQ(copies, st::kKeepBadCopies);
  // kept.size() - kKeepBadCopies is 2, so copies 0 and 1 must be gone and the later ones still
  // there.
  for (size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(fs::exists(dir_ / kept[i]), i >= kept.size() - st::kKeepBadCopies) << kept[i];
  EXPECT_EQ(st::set_aside("nothing.json"), "");
}

TEST_F(StorageFiles, StaleTemporariesOfOtherRunsAreRemoved) {
  st::set_save_dir(dir_);
  // A temporary with this process's own id may belong to a save in progress on another thread, so
  // the cleanup has to leave it. notes.tmp-x stays as well, having no number after "tmp-".
  const std::string own = "setting.json.tmp-" + std::to_string(getpid());
  for (const char* name : {"setting.json.tmp-99999", "metrica.json.tmp-1", "packs_index.json.tmp-42"})
    write(dir_ / name, "half");
  write(dir_ / own, "ours, being written");
  write(dir_ / "setting.json", "kept");
  write(dir_ / "notes.tmp-x", "not a temporary of ours");
  EXPECT_EQ(st::remove_stale_temporaries(), 3);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir_)) left.push_back(e.path().filename().string());
  // Directory order is unspecified, so both lists are sorted before they are compared.
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = {"notes.tmp-x", own, "setting.json"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
}

TEST_F(StorageFiles, FailedSavesKeepTheOldFileAndLogTheFileAndTheError) {
  const Map old_map{{"run", 4}}, new_map{{"run", 5}};
  const std::string tmp = "setting.json.tmp-" + std::to_string(getpid());
  // arrange makes the next save fail at one particular stage, and undo lifts the obstacle so that
  // the checks and the following case start from a working folder.
  struct Case {
    const char* what;
    std::function<void()> arrange, undo;
    const char* error;  // part of the logged reason
  };
  // Shared by the lambdas of the full-disk case through capture by reference: arrange fills it and
  // undo restores the limit from it, so it must outlive the table.
  rlimit saved{};
  const Case cases[] = {
      {"the file is a folder",
       [&] {
         // A file cannot be renamed over a folder, so the temporary is written in full and only
         // the last step fails. In the next case a folder occupies the temporary's name, so
         // already the open fails.
         fs::remove(dir_ / "setting.json");
         fs::create_directories(dir_ / "setting.json" / "x");
       },
       [&] { fs::remove_all(dir_ / "setting.json"); }, "rename"},
      {"the temporary cannot be made", [&] { fs::create_directories(dir_ / tmp / "x"); },
       [&] { fs::remove_all(dir_ / tmp); }, "open"},
      // A disk that fills up mid-write: the file size limit cuts the write short.
      {"full disk",
       [&] {
         getrlimit(RLIMIT_FSIZE, &saved);
         rlimit small = saved;
         // Eight bytes do not even hold the header. Only the soft limit is lowered, since an
         // unprivileged process could not raise the hard limit again afterwards.
         small.rlim_cur = 8;
         setrlimit(RLIMIT_FSIZE, &small);
       },
       [&] { setrlimit(RLIMIT_FSIZE, &saved); }, "write"},
  };
  // Writing past the size limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write returns an error that the save can report.
  std::signal(SIGXFSZ, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    st::set_save_dir(dir_);
    ASSERT_TRUE(st::map_save("setting.json", old_map));
    // Here arrange has deleted the old file, so there is no earlier content to compare afterwards.
    const bool folder_case = std::string(c.what) == "the file is a folder";
    c.arrange();
    eng::platform::clear_recent_log();
    EXPECT_FALSE(st::map_save("setting.json", new_map));
    // Undo runs before the checks, because the size limit holds for the whole process and would
    // also cut test output that goes to a file.
    c.undo();
    EXPECT_TRUE(logged_containing("setting.json not written", c.error));
    if (!folder_case) {
      EXPECT_EQ(st::map_load("setting.json"), old_map);
    }
    EXPECT_FALSE(fs::exists(dir_ / tmp)) << "no temporary is left behind";
  }
  std::signal(SIGXFSZ, SIG_DFL);

  // A save folder that has gone away.
  st::set_save_dir(dir_ / "gone");
  // set_save_dir creates the folder, so it has to be removed after that call to be missing when
  // the save runs.
  fs::remove_all(dir_ / "gone");
  eng::platform::clear_recent_log();
  EXPECT_FALSE(st::map_save("metrica.json", new_map));
  EXPECT_TRUE(logged_containing("metrica.json not written", "No such file"));
}

TEST_F(StorageFiles, APackRootAnswersOnlyInsideInstalledPacks) {
  write(dir_ / "base/sound/en/hello.ogg", "bundled");
  write(dir_ / "base/menu/na/tile.png", "bundled tile");
  write(dir_ / "packs/sound/en/hello.ogg", "replaced");      // no manifest
  write(dir_ / "packs/menu/na/tile.png", "replaced tile");   // no manifest
  write(dir_ / "packs/sound/de/hello.ogg", "german");
  // This manifest lies beside the folder and carries its name, which is what marks sound/de as
  // installed. The fr folder has files but no manifest, so it stays invisible.
  write(dir_ / "packs/sound/de.pack.json", "{}");
  write(dir_ / "packs/loose.ogg", "loose");
  write(dir_ / "packs/sound/fr/hello.ogg", "half installed");
  st::assets::add_root(dir_ / "base");
  // Added last, this root would win for both replaced files if it were a plain one. Without a
  // manifest for their folders, the lookup falls through to the bundled copies.
  st::assets::add_pack_root(dir_ / "packs");
  EXPECT_EQ(st::assets::read("sound/en/hello.ogg"), "bundled");
  EXPECT_EQ(st::assets::read("menu/na/tile.png"), "bundled tile");
  EXPECT_EQ(st::assets::read("sound/de/hello.ogg"), "german");
  // A file directly under the pack root belongs to no pack folder, so it is not served. The
  // manifest itself, checked last, is no asset either.
  EXPECT_FALSE(st::assets::exists("loose.ogg"));
  EXPECT_FALSE(st::assets::exists("sound/fr/hello.ogg"));
  EXPECT_FALSE(st::assets::exists("sound/de.pack.json"));
}
