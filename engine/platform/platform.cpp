// Platform queries and services. Every query can be pinned by the runner's
// flags, so test runs behave the same on every machine.
#include "engine/platform.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>

#include "engine/storage.h"

namespace eng::platform {
namespace {

Settings g_settings;
bool g_paused_by_os = false;
bool g_network = true;
bool g_quit = false;
int g_exit_code = 0;
std::vector<std::string> g_urls;

std::string lower(std::string s) {
  // The cast to unsigned char is needed because tolower is undefined for negative values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "en_US", "pt-BR", "EN" -> "en", "pt", "en"; anything else -> "".
std::string language_part(const std::string& code) {
  // Without a separator find_first_of returns npos and the whole code is taken, so "english" fails
  // the length test below.
  std::string lang = lower(code.substr(0, code.find_first_of("_-.@")));
  if (lang.size() != 2 || !std::isalpha(static_cast<unsigned char>(lang[0])) ||
      !std::isalpha(static_cast<unsigned char>(lang[1])))
    return "";
  return lang;
}

// ---- random numbers -----------------------------------------------------------------
// xoshiro256** seeded through splitmix64: the same seed gives the same sequence
// on every machine and compiler, which the standard distributions do not.

uint64_t g_rng[4];

// Advances x through the reference, so repeated calls yield different words from one seed.
uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The state must not be all zeros, or the output would be 0 forever. seed() ensures this:
// splitmix64 gives distinct words for distinct states, so at most one of the four is zero.
uint64_t next_u64() {
  const uint64_t result = rotl(g_rng[1] * 5, 7) * 9;
  const uint64_t t = g_rng[1] << 17;
  g_rng[2] ^= g_rng[0];
  g_rng[3] ^= g_rng[1];
  g_rng[1] ^= g_rng[2];
  g_rng[0] ^= g_rng[3];
  g_rng[2] ^= t;
  g_rng[3] = rotl(g_rng[3], 45);
  return result;
}

// Uniform in [0, 1) with 53 random bits.
double next_unit() { return static_cast<double>(next_u64() >> 11) * 0x1.0p-53; }

// Uniform in [0, span) without modulo bias; span 0 stands for 2^64.
uint64_t next_below(uint64_t span) {
  if (span == 0) return next_u64();
  // Values below the threshold are drawn again, which leaves a multiple of span. For span 6 the
  // threshold is 4, so 0 to 3 are rejected and the remainders come up equally often.
  const uint64_t threshold = (0 - span) % span;  // 2^64 mod span
  for (;;) {
    const uint64_t r = next_u64();
    if (r >= threshold) return r % span;
  }
}

// Seeds during static initialisation, so that draws made before configure() do not run on an
// all-zero state.
struct RngInit {
  RngInit() { seed(1); }
} g_rng_init;

// ---- debug log ------------------------------------------------------------------------

constexpr size_t kRecentLines = 200;
std::mutex g_log_mutex;
bool g_log_echo = false;
std::vector<std::string> g_recent;
std::FILE* g_log_file = nullptr;
std::filesystem::path g_log_path;

// The caller must hold g_log_mutex. The file stays open between lines and is reopened when the
// save folder changes. Null means there is no save folder or the open failed; a failed open is
// tried again at the next line.
std::FILE* log_file_locked() {
  const auto& dir = storage::save_dir();
  if (dir.empty()) return nullptr;
  const auto path = dir / "debug.log";
  if (g_log_file && path == g_log_path) return g_log_file;
  if (g_log_file) std::fclose(g_log_file);
  g_log_path = path;
  g_log_file = std::fopen(path.string().c_str(), "ab");
  return g_log_file;
}

}  // namespace

// ---- settings and queries ---------------------------------------------------------------

void configure(const Settings& s) {
  g_settings = s;
  g_network = lower(s.net) != "off";
  uint64_t sd = s.seed;
  // Seed 0 asks for a different run each time and takes the clocks; any other seed is repeatable.
  if (sd == 0) {
    sd = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  seed(sd);
}

const Settings& settings() { return g_settings; }

// The pinned name wins over SDL's. A name that matches none of the three counts as Linux.
Os os_type() {
  std::string name = lower(g_settings.os);
  if (name.empty()) name = lower(SDL_GetPlatform());
  if (name == "windows") return Os::windows;
  if (name == "android") return Os::android;
  if (name == "ios") return Os::ios;
  return Os::linux_os;
}

std::string os_name() {
  switch (os_type()) {
    case Os::windows: return "Windows";
    case Os::android: return "Android";
    case Os::ios: return "iOS";
    case Os::linux_os: break;
  }
  return "Linux";
}

std::string system_language() {
  if (!g_settings.system_lang.empty()) {
    // A pinned code that cannot be read gives "en" and does not fall through to the real system
    // language.
    const std::string lang = language_part(g_settings.system_lang);
    return lang.empty() ? "en" : lang;
  }
  std::string lang;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) lang = language_part(locales[0].language);
    SDL_free(locales);
  }
  return lang.empty() ? "en" : lang;
}

namespace {
// Which density: 0 diagonal, 1 horizontal, 2 vertical.
double sdl_dpi(int which) {
  float d[3] = {0, 0, 0};
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, &d[0], &d[1], &d[2]) == 0) {
    // Prefers the asked axis, then the diagonal, then a fixed 160 when video is not up or reports
    // nothing.
    if (d[which] > 0) return d[which];
    if (d[0] > 0) return d[0];
  }
  return 160.0;
}
}  // namespace

double display_dpi() { return g_settings.dpi > 0 ? g_settings.dpi : sdl_dpi(0); }
double display_dpi_x() { return g_settings.dpi > 0 ? g_settings.dpi : sdl_dpi(1); }
double display_dpi_y() {
  if (g_settings.dpi_y > 0) return g_settings.dpi_y;
  return g_settings.dpi > 0 ? g_settings.dpi : sdl_dpi(2);
}

bool app_paused_by_os() { return g_paused_by_os; }
void set_app_paused_by_os(bool p) { g_paused_by_os = p; }
bool network_available() { return g_network; }
void set_network_available(bool on) { g_network = on; }

// The address is recorded even when headless, where no browser is opened.
void open_url(const std::string& url) {
  g_urls.push_back(url);
  if (!g_settings.headless) SDL_OpenURL(url.c_str());
}
const std::vector<std::string>& opened_urls() { return g_urls; }
void clear_opened_urls() { g_urls.clear(); }

// Sets flags only; the frame loop has to poll quit_requested(). A later call replaces the exit
// code.
void request_quit(int exit_code) {
  g_quit = true;
  g_exit_code = exit_code;
}
int quit_exit_code() { return g_exit_code; }
bool quit_requested() { return g_quit; }
void clear_quit() {
  g_quit = false;
  g_exit_code = 0;
}

// ---- random numbers -----------------------------------------------------------------------

void seed(uint64_t s) {
  uint64_t x = s;
  for (auto& word : g_rng) word = splitmix64(x);
}

double random(double n) { return next_unit() * n; }

double random_range(double a, double b) { return a + next_unit() * (b - a); }

// The bounds are inclusive: 3 gives 0 to 3, and -3 gives -3 to 0.
int irandom(int n) { return n >= 0 ? irandom_range(0, n) : irandom_range(n, 0); }

int irandom_range(int a, int b) {
  if (a > b) std::swap(a, b);
  // Computed in 64 bits, because the full int range has a span of 2^32. For -2 to 3 the span is 6
  // and the result is -2 plus 0 to 5.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
  return static_cast<int>(a + static_cast<int64_t>(next_below(span)));
}

// ---- debug log -------------------------------------------------------------------------------

namespace {

// The caller must hold g_log_mutex. Each line is flushed, so the file is current even if the
// process dies next. The recent list drops its oldest line once it holds 200.
void write_log_locked(const std::string& line, bool to_stderr) {
  if (to_stderr) std::fprintf(stderr, "%s\n", line.c_str());
  if (std::FILE* f = log_file_locked()) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fflush(f);
  }
  if (g_recent.size() >= kRecentLines) g_recent.erase(g_recent.begin());
  g_recent.push_back(line);
}

}  // namespace

void log_line(const std::string& line) {
  std::lock_guard lock(g_log_mutex);
  write_log_locked(line, g_log_echo);
}

void warn_line(const std::string& line) {
  std::lock_guard lock(g_log_mutex);
  write_log_locked(line, true);
}

void set_log_echo(bool to_stderr) {
  std::lock_guard lock(g_log_mutex);
  g_log_echo = to_stderr;
}

const std::vector<std::string>& recent_log() { return g_recent; }

void clear_recent_log() {
  std::lock_guard lock(g_log_mutex);
  g_recent.clear();
}

// ---- analytics sink ------------------------------------------------------------------------------

void analytics_write(const nlohmann::json& event) {
  const auto& dir = storage::save_dir();
  if (dir.empty()) return;
  // Invalid UTF-8 is replaced, as the default handler would throw. Building the text before taking
  // the lock keeps the lock short.
  const std::string line = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(g_log_mutex);
  if (std::FILE* f = std::fopen((dir / "analytics.jsonl").string().c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

}  // namespace eng::platform
