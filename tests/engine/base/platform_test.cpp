/*
 * Tests the platform layer: seeded random numbers, settings that pin what the system queries
 * answer, the list of opened URLs, the quit flag, and the log and analytics files. All of this is
 * process-wide state, and configure() also reseeds the generator, so tests that change settings
 * end with configure({}), in their body or in TearDown. The file tests set a save directory first,
 * since that is where the log and analytics lines go.
 */
#include <unistd.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "engine/platform.h"
#include "engine/storage.h"

namespace fs = std::filesystem;
namespace pf = eng::platform;

namespace {

// The upper bound n is itself a possible result, so n = 99 gives values from 0 to 99. Each call
// moves the shared generator on, so the order of draws is part of what the tests compare.
std::vector<int> draw_ints(int n, int count) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(pf::irandom(n));
  return v;
}

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs at the same time apart, and remove_all clears what an aborted run
    // with the same id may have left.
    dir_ = fs::temp_directory_path() / ("base_tests-platform-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    pf::set_log_echo(false);
    pf::clear_recent_log();
    pf::clear_opened_urls();
  }
  void TearDown() override {
    // The save directory is unset before the folder is deleted, so later log lines are not aimed
    // at a path that is gone.
    eng::storage::set_save_dir({});
    pf::configure({});
    pf::set_log_echo(true);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

}  // namespace

// ---- random numbers ------------------------------------------------------------------

TEST(Random, SameSeedSameSequenceDifferentSeedDifferent) {
  pf::seed(42);
  const auto a = draw_ints(1000, 50);
  // A real number drawn after fifty integers repeats only if seeding restores the generator's
  // whole state.
  const double r = pf::random(1.0);
  pf::seed(42);
  EXPECT_EQ(draw_ints(1000, 50), a);
  EXPECT_EQ(pf::random(1.0), r);
  pf::seed(43);
  EXPECT_NE(draw_ints(1000, 50), a);
}

TEST(Random, SequenceIsFixedAcrossMachines) {
  // Pinned output for seed 7: a change of generator or of the maths that maps
  // it to a range shows up here, since recorded input scripts replay on it.
  pf::seed(7);
  EXPECT_EQ(draw_ints(99, 8), (std::vector<int>{94, 74, 38, 64, 64, 21, 16, 96}));
}

TEST(Random, IntegerRangesAreInclusiveAndCovered) {
  pf::seed(1);
  // {7, 4} has its bounds reversed and must act as 4 to 7, giving |4 - 7| + 1 = 4 distinct values;
  // {5, 5} gives just one. With 2000 draws over at most five values, missing one by chance is
  // practically impossible.
  const struct {
    int a, b;
  } cases[] = {{0, 3}, {-2, 2}, {5, 5}, {7, 4}, {-10, -8}};
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int v = pf::irandom_range(c.a, c.b);
      ASSERT_GE(v, std::min(c.a, c.b));
      ASSERT_LE(v, std::max(c.a, c.b));
      seen.insert(v);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), std::abs(c.b - c.a) + 1) << c.a << ".." << c.b;
  }
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(pf::irandom(4));
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(Random, RealRangesStayHalfOpen) {
  pf::seed(3);
  double lo = 1e9, hi = -1e9;
  for (int i = 0; i < 5000; ++i) {
    const double v = pf::random_range(2.0, 3.0);
    ASSERT_GE(v, 2.0);
    ASSERT_LT(v, 3.0);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const double u = pf::random(10.0);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 10.0);
  }
  // The bounds must also be approached: 5000 draws would miss a slice of one hundredth with a
  // chance of 0.99 to the power 5000, which is practically zero.
  EXPECT_LT(lo, 2.01);
  EXPECT_GT(hi, 2.99);
}

TEST(Random, ConfigureSeedsFromSettings) {
  pf::Settings s;
  s.seed = 99;
  pf::configure(s);
  const auto a = draw_ints(1000, 20);
  pf::seed(99);
  EXPECT_EQ(draw_ints(1000, 20), a);
  pf::configure({});
}

// ---- queries ---------------------------------------------------------------------------------

TEST(Platform, SettingsPinTheQueries) {
  const struct {
    const char* os;
    pf::Os type;
    const char* name;
  } oses[] = {{"windows", pf::Os::windows, "Windows"},
              {"android", pf::Os::android, "Android"},
              {"ios", pf::Os::ios, "iOS"},
              {"linux", pf::Os::linux_os, "Linux"}};
  for (const auto& c : oses) {
    pf::Settings s;
    s.os = c.os;
    pf::configure(s);
    EXPECT_EQ(pf::os_type(), c.type) << c.os;
    EXPECT_EQ(pf::os_name(), c.name);
  }

  // A tag is cut to its two-letter language and lower-cased, so pt_BR gives pt. Neither x nor 123
  // holds such a code, so both fall back to en.
  const std::pair<const char*, const char*> langs[] = {
      {"de", "de"}, {"FR", "fr"}, {"pt_BR", "pt"}, {"zh-Hans", "zh"}, {"x", "en"}, {"123", "en"}};
  for (const auto& [given, want] : langs) {
    pf::Settings s;
    s.system_lang = given;
    pf::configure(s);
    EXPECT_EQ(pf::system_language(), want) << given;
  }

  pf::Settings s;
  s.dpi = 320;
  s.net = "off";
  pf::configure(s);
  EXPECT_EQ(pf::display_dpi(), 320);
  EXPECT_FALSE(pf::network_available());
  // The setter overrides the configured "off" until the next configure(), whose default has the
  // network available.
  pf::set_network_available(true);
  EXPECT_TRUE(pf::network_available());
  pf::configure({});
  EXPECT_TRUE(pf::network_available());
  // Nothing is pinned at this point, so only the form of the answers is checked.
  EXPECT_GT(pf::display_dpi(), 0);
  EXPECT_EQ(pf::system_language().size(), 2u);
}

TEST_F(PlatformTest, HeadlessUrlsAreRecordedAndQuitIsAFlag) {
  pf::Settings s;
  s.headless = true;
  pf::configure(s);
  pf::open_url("https://example.com/store");
  pf::open_url("https://example.com/privacy");
  EXPECT_EQ(pf::opened_urls(), (std::vector<std::string>{"https://example.com/store", "https://example.com/privacy"}));

  EXPECT_FALSE(pf::quit_requested());
  pf::request_quit();
  EXPECT_TRUE(pf::quit_requested());
  pf::clear_quit();
  EXPECT_FALSE(pf::quit_requested());
}

TEST_F(PlatformTest, LogGoesToSaveDirAndKeepsRecentLines) {
  // Written while no save directory is set, so it must not turn up in debug.log, which starts with
  // "first".
  pf::log_line("before any save dir");
  eng::storage::set_save_dir(dir_);
  pf::log_line("first");
  pf::log_line("second");
  EXPECT_EQ(lines_of(dir_ / "debug.log"), (std::vector<std::string>{"first", "second"}));

  for (int i = 0; i < 300; ++i) pf::log_line("line " + std::to_string(i));
  const auto& recent = pf::recent_log();
  ASSERT_EQ(recent.size(), 200u);
  EXPECT_EQ(recent.front(), "line 100");
  EXPECT_EQ(recent.back(), "line 299");
  EXPECT_EQ(lines_of(dir_ / "debug.log").size(), 302u) << "the file keeps everything";
}

TEST_F(PlatformTest, AnalyticsAppendsOneJsonLinePerEvent) {
  eng::storage::set_save_dir(dir_);
  pf::analytics_write({{"category", "inst_0.0.34"}, {"action", "start"}});
  pf::analytics_write({{"screen", "menü"}, {"run", "3"}});
  // Each line is parsed by itself, so a record spread over two lines would fail here. The umlaut
  // checks that UTF-8 text survives the trip.
  const auto lines = lines_of(dir_ / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(lines[0])["action"], "start");
  EXPECT_EQ(nlohmann::json::parse(lines[1])["screen"], "menü");
}
