#include "extensions/remote_assets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include "engine/core.h"
#include "engine/platform.h"
#include "engine/storage.h"
#include "extensions/config.h"
#include "extensions/packfile.h"

namespace fs = std::filesystem;

namespace ext::remote {
namespace {

constexpr size_t kMaxIndexBytes = 1 << 20;

struct PackInfo {
  std::string id, file, sha256;
  uint64_t size = 0;
};

struct State {
  ~State() {
    // A fetch still running at exit is stopped, never left to outlive us.
    cancel = true;
    stopping = true;
    if (worker.joinable()) worker.join();
    if (index_thread.joinable()) index_thread.join();
  }

  std::mutex mu;
  bool initialised = false;
  bool stopping = false;  // under mu: no more answers from this run's workers
  std::string base_url;
  long connect_timeout_s = 15, stall_timeout_s = 30;
  uint64_t max_pack_bytes = 64ull << 20;
  bool allow_http = false;  // the base URL is plain http to a loopback address

  bool index_done = false;  // this run's fetch finished (with or without an index)
  std::vector<PackInfo> index;  // the fetched index, or the kept copy until it arrives
  std::thread index_thread;

  std::thread worker;
  std::atomic<bool> busy{false};
  std::atomic<bool> cancel{false};

  std::vector<std::string> listing;
  size_t list_pos = 0;
};

State& st() {
  static State s;
  return s;
}

void log(const std::string& line) { eng::platform::log_line("remote assets: " + line); }

void post(nlohmann::json m) {
  m["id"] = "remote_assets";
  State& s = st();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.stopping) eng::post_async(kAsyncKind, std::move(m));
}

// Only the voice packs the game knows ("sound/<code>"): an index that lists
// "menu/na" or "sound/en" must not reach the game's own pictures or voice.
bool valid_pack_id(const std::string& id) { return pack::voice_pack_id(id); }

bool valid_sha(const std::string& h) {
  return h.size() == 64 && std::all_of(h.begin(), h.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::optional<std::vector<PackInfo>> parse_index(const std::string& text, uint64_t max_size) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("packs") || !j["packs"].is_array()) return std::nullopt;
  std::vector<PackInfo> out;
  for (const auto& e : j["packs"]) {
    if (!e.is_object()) continue;
    PackInfo p;
    p.id = config_text(e, "id");
    p.file = config_text(e, "file");
    p.sha256 = config_text(e, "sha256");
    if (e.contains("size") && e["size"].is_number_unsigned()) p.size = e["size"].get<uint64_t>();
    const bool file_ok = pack::safe_entry_name(p.file) && p.file.find('/') == std::string::npos;
    if (!valid_pack_id(p.id) || !file_ok || !valid_sha(p.sha256) || p.size == 0 || p.size > max_size) {
      log("index entry refused: " + p.id);
      continue;
    }
    if (std::any_of(out.begin(), out.end(), [&](const PackInfo& q) { return q.id == p.id; })) continue;
    out.push_back(p);
  }
  return out;
}

void curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::string* memory = nullptr;  // either into memory ...
  std::FILE* file = nullptr;      // ... or into a file
  uint64_t limit = 0;             // more bytes than this aborts
  uint64_t got = 0;
  pack::Sha256* hash = nullptr;
  std::atomic<bool>* cancel = nullptr;
  uint64_t total = 0, last_posted = 0, step = 0;  // progress answers
  bool over_limit = false;
};

size_t on_data(char* data, size_t one, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t len = one * n;
  if (t->cancel && t->cancel->load()) return 0;
  if (t->got + len > t->limit) {
    t->over_limit = true;
    return 0;
  }
  if (t->memory) t->memory->append(data, len);
  if (t->file && std::fwrite(data, 1, len, t->file) != len) return 0;
  if (t->hash) t->hash->update(data, len);
  t->got += len;
  if (t->step && (t->got - t->last_posted >= t->step || t->got == t->total)) {
    t->last_posted = t->got;
    post({{"status", "download"},
          {"total_size", static_cast<double>(t->total)},
          {"downloaded_size", static_cast<double>(t->got)}});
  }
  return len;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->cancel && t->cancel->load() ? 1 : 0;
}

// Runs one transfer; "" on success, else the reason.
std::string fetch(const std::string& url, Transfer& t) {
  const State& s = st();
  curl_once();
  CURL* c = curl_easy_init();
  if (!c) return "no curl handle";
  char err[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Plain http only to this machine (tests); the rule is checked in start().
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, s.allow_http ? "http,https,file" : "https,file");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, s.connect_timeout_s);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, s.stall_timeout_s);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, err);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  const CURLcode rc = curl_easy_perform(c);
  curl_easy_cleanup(c);
  if (t.cancel && t.cancel->load()) return "cancelled";
  if (t.over_limit) return "more data than expected";
  if (rc != CURLE_OK) return std::string(curl_easy_strerror(rc)) + (err[0] ? std::string(" (") + err + ")" : "");
  return "";
}

fs::path cache_path() { return eng::storage::save_path("packs_index.json"); }

std::optional<std::vector<PackInfo>> cached_index(uint64_t max_size) {
  auto cached = eng::storage::read_file(cache_path());
  return cached ? parse_index(*cached, max_size) : std::nullopt;
}

// Runs on its own thread: the game keeps answering from the kept copy while
// the server takes its time, and hears of the new index by an answer.
void fetch_index(std::string base_url) {
  State& s = st();
  std::string text;
  Transfer t;
  t.memory = &text;
  t.limit = kMaxIndexBytes;
  t.cancel = &s.cancel;
  std::string why = base_url.empty() ? "no base URL" : fetch(base_url + "/index.json", t);
  std::optional<std::vector<PackInfo>> idx;
  if (why.empty()) {
    idx = parse_index(text, s.max_pack_bytes);
    std::string not_kept;
    if (!idx)
      why = "index is not valid (" + std::to_string(text.size()) + " bytes)";
    else if (!eng::storage::write_file_atomic(cache_path(), text, &not_kept))
      log("index not kept for the next start: " + not_kept);
  }
  if (!idx) log("index not fetched: " + why);
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (idx) s.index = std::move(*idx);
    s.index_done = true;
  }
  post({{"status", kIndexArrived}});
}

// The index as it stands now; never waits for the network.
std::vector<PackInfo> index_now() {
  State& s = st();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.index;
}

std::optional<PackInfo> find_pack(const std::string& id) {
  for (const PackInfo& p : index_now())
    if (p.id == id) return p;
  return std::nullopt;
}

fs::path pack_dir(const std::string& id) { return eng::storage::save_path("packs") / id; }
fs::path manifest_path(const std::string& id) { return eng::storage::save_path("packs") / (id + ".pack.json"); }
fs::path tmp_root() { return eng::storage::save_path("packs_tmp"); }

void remove_quietly(const fs::path& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

// Unpacks verified archive bytes into `dir`; "" on success.
std::string unpack(const std::string& bytes, const fs::path& dir, nlohmann::json* files) {
  std::string why;
  auto entries = pack::tar_read(bytes, &why);
  if (!entries) return why;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot make " + dir.string();
  const fs::path root = fs::weakly_canonical(dir);
  for (const pack::TarEntry& e : *entries) {
    const fs::path target = (root / e.name).lexically_normal();
    // tar_read refused unsafe names already; this keeps the rule in one more place.
    auto rel = target.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return "entry outside the pack folder";
    if (e.type == '5') {
      fs::create_directories(target, ec);
      if (ec) return "cannot make a folder";
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    if (ec || fs::is_symlink(target.parent_path())) return "cannot make a folder";
    std::FILE* f = std::fopen(target.string().c_str(), "wbx");
    if (!f) return "cannot write an entry (duplicate name?)";
    const bool ok = std::fwrite(e.data.data(), 1, e.data.size(), f) == e.data.size();
    if (std::fclose(f) != 0 || !ok) return "cannot write an entry";
    files->push_back({{"name", rel.generic_string()}, {"size", e.data.size()}});
  }
  return "";
}

// ---- installing ----------------------------------------------------------------
//
// A verified pack, unpacked into packs_tmp/<code>.new, replaces the installed
// one in steps that keep the old pack whole until the new one is complete:
//   "manifest"  the new manifest goes to packs_tmp/<code>.manifest
//   "journal"   packs_tmp/<code>.swap records that a swap runs
//   "move_old"  the installed folder moves to packs_tmp/<code>.old
//   "move_new"  the new folder moves into place
//   "commit"    the new manifest is renamed over the old one
//   "cleanup"   the old folder and the journal go
// A step that fails puts the old pack back (its manifest never left its
// place before the commit). A crash between steps is settled by the next
// init(): after the commit the new pack stays, before it the old one returns.

std::function<InstallFault(const std::string&)>& fault_hook() {
  static std::function<InstallFault(const std::string&)> f;
  return f;
}

InstallFault fault_at(const std::string& step) { return fault_hook() ? fault_hook()(step) : InstallFault::none; }

struct SwapPaths {
  fs::path fresh, old, manifest_tmp, journal, dest, manifest;
};

SwapPaths swap_paths(const std::string& id) {
  const std::string code = id.substr(id.find('/') + 1);
  const fs::path tmp = tmp_root();
  return {tmp / (code + ".new"), tmp / (code + ".old"), tmp / (code + ".manifest"), tmp / (code + ".swap"),
          pack_dir(id), manifest_path(id)};
}

// Back to the old pack: the new folder out, the old one in. The old
// manifest was never moved, so the old pack reads as before.
void roll_back(const SwapPaths& w) {
  std::error_code ec;
  if (fs::exists(w.old, ec)) {
    remove_quietly(w.dest);
    fs::rename(w.old, w.dest, ec);
    if (ec) log("cannot put the old pack back: " + ec.message());
  }
}

// "" when the pack is in place; otherwise the reason, with the old pack back.
// *crashed is set when a test stopped the install dead at a step.
std::string swap_in(const PackInfo& p, const nlohmann::json& files, bool* crashed) {
  const SwapPaths w = swap_paths(p.id);
  std::error_code ec;
  auto step = [&](const char* name) {
    const InstallFault f = fault_at(name);
    if (f == InstallFault::crash) *crashed = true;
    return f;
  };

  InstallFault f = step("manifest");
  if (*crashed) return "stopped";
  const nlohmann::json m = {{"id", p.id}, {"sha256", p.sha256}, {"size", p.size}, {"files", files}};
  std::string why;
  if (f == InstallFault::fail || !eng::storage::write_file_atomic(w.manifest_tmp, m.dump(), &why))
    return "cannot write the manifest: " + (why.empty() ? std::string("refused") : why);

  fs::create_directories(w.dest.parent_path(), ec);
  const bool had_old = fs::exists(w.dest, ec);
  f = step("journal");
  if (*crashed) return "stopped";
  if (f == InstallFault::fail ||
      !eng::storage::write_file_atomic(w.journal, nlohmann::json{{"id", p.id}, {"had_old", had_old}}.dump(), &why))
    return "cannot write the journal";

  f = step("move_old");
  if (*crashed) return "stopped";
  if (had_old) {
    if (f == InstallFault::fail) return "cannot move the old pack away";
    fs::rename(w.dest, w.old, ec);
    if (ec) return "cannot move the old pack away: " + ec.message();
  }

  f = step("move_new");
  if (*crashed) return "stopped";
  if (f != InstallFault::fail) fs::rename(w.fresh, w.dest, ec);
  if (f == InstallFault::fail || ec) {
    roll_back(w);
    return "cannot move the pack into place";
  }

  f = step("commit");
  if (*crashed) return "stopped";
  if (f != InstallFault::fail) fs::rename(w.manifest_tmp, w.manifest, ec);
  if (f == InstallFault::fail || ec) {
    roll_back(w);
    return "cannot put the manifest in place";
  }

  // Installed. What is left is tidying up, which cannot undo it.
  f = step("cleanup");
  if (*crashed) return "stopped";
  remove_quietly(w.old);
  remove_quietly(w.journal);
  return "";
}

// At start: settles a swap that a crash interrupted (see above), then the
// temporary folder goes.
void recover_interrupted_swaps() {
  std::error_code ec;
  const fs::path tmp = tmp_root();
  for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() != ".swap") continue;
    auto text = eng::storage::read_file(it->path(), 4096);
    nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    const std::string id = config_text(j, "id");
    if (!valid_pack_id(id) || id.substr(id.find('/') + 1) != it->path().stem().string()) continue;
    const SwapPaths w = swap_paths(id);
    if (!fs::exists(w.manifest_tmp, ec)) {
      log(id + ": an interrupted install was complete; kept");
    } else if (fs::exists(w.old, ec)) {
      roll_back(w);
      log(id + ": an interrupted install was rolled back to the old pack");
    } else if (!(j.contains("had_old") && j["had_old"].is_boolean() ? j["had_old"].get<bool>() : true)) {
      remove_quietly(w.dest);  // a first install that never got its manifest
      log(id + ": an interrupted first install was removed");
    }
  }
  remove_quietly(tmp);
}

void run_download(PackInfo p) {
  State& s = st();
  const fs::path tmp = tmp_root();
  const SwapPaths w = swap_paths(p.id);
  const fs::path part = tmp / (w.fresh.stem().string() + ".part");
  bool crashed = false;
  auto finish = [&](const std::string& why) {
    if (crashed) {
      // As if the process had died here: nothing tidied, nothing answered.
      s.busy = false;
      return;
    }
    remove_quietly(part);
    remove_quietly(w.fresh);
    remove_quietly(w.old);
    remove_quietly(w.manifest_tmp);
    remove_quietly(w.journal);
    if (why.empty()) {
      log(p.id + " installed");
      post({{"status", "complete"}});
    } else if (s.cancel) {
      // A cancel is the game's own wish, not a failure: it gets no answer.
      log(p.id + " not installed: cancelled");
    } else {
      log(p.id + " not installed: " + why);
      post({{"status", "error"}});
    }
    s.busy = false;
  };

  std::error_code ec;
  remove_quietly(part);
  remove_quietly(w.fresh);
  fs::create_directories(tmp, ec);
  std::FILE* f = std::fopen(part.string().c_str(), "wb");
  if (!f) return finish("cannot write " + part.string());
  pack::Sha256 hash;
  Transfer t;
  t.file = f;
  t.limit = p.size;
  t.hash = &hash;
  t.cancel = &s.cancel;
  t.total = p.size;
  t.step = std::max<uint64_t>(16 * 1024, p.size / 50);
  post({{"status", "download"}, {"total_size", static_cast<double>(p.size)}, {"downloaded_size", 0.0}});
  std::string why = fetch(s.base_url + "/" + p.file, t);
  if (std::fclose(f) != 0 && why.empty()) why = "cannot write the download";
  if (!why.empty()) return finish(why);
  if (t.got != p.size) return finish("size " + std::to_string(t.got) + " instead of " + std::to_string(p.size));
  if (hash.hex() != p.sha256) return finish("checksum does not match");
  auto bytes = eng::storage::read_file(part);
  if (!bytes || pack::sha256_hex(*bytes) != p.sha256) return finish("download changed on disk");
  if (s.cancel) return finish("cancelled");

  nlohmann::json files = nlohmann::json::array();
  why = unpack(*bytes, w.fresh, &files);
  if (!why.empty()) return finish(why);
  if (s.cancel) return finish("cancelled");
  finish(swap_in(p, files, &crashed));
}

void join_threads() {
  State& s = st();
  if (s.worker.joinable()) s.worker.join();
  if (s.index_thread.joinable()) s.index_thread.join();
}

std::string url_encode_path(const std::string& p) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : p) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string resolve_base_url(const std::string& url, const fs::path& assets_parent) {
  std::string u = url;
  while (!u.empty() && u.back() == '/') u.pop_back();
  const std::string scheme = "file://";
  if (u.rfind(scheme, 0) == 0 && u.size() > scheme.size() && u[scheme.size()] != '/') {
    fs::path dir = fs::absolute(assets_parent / u.substr(scheme.size())).lexically_normal();
    std::string s = dir.generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return scheme + url_encode_path(s);
  }
  return u;
}

namespace {

// https anywhere, files, and plain http only to a loopback address.
bool allowed_source(const std::string& url, bool* http) {
  *http = false;
  if (url.rfind("https://", 0) == 0 || url.rfind("file://", 0) == 0) return true;
  if (url.rfind("http://", 0) != 0) return false;
  const std::string rest = url.substr(7);
  for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
    const size_t n = std::strlen(host);
    if (rest.compare(0, n, host) == 0 && (rest.size() == n || rest[n] == ':' || rest[n] == '/')) {
      *http = true;
      return true;
    }
  }
  return false;
}

bool start(const std::optional<std::string>& base_url_in) {
  shutdown();
  State& s = st();
  const nlohmann::json cfg = read_config("remote_assets.json");
  std::string base = base_url_in ? *base_url_in : config_text(cfg, "base_url");
  s.connect_timeout_s = static_cast<long>(config_number(cfg, "connect_timeout_s", 15, 1, 300));
  s.stall_timeout_s = static_cast<long>(config_number(cfg, "stall_timeout_s", 30, 1, 600));
  s.max_pack_bytes = static_cast<uint64_t>(config_number(cfg, "max_pack_bytes", 64 << 20, 1, 1024.0 * 1024 * 1024));

  fs::path assets_parent = fs::current_path();
  if (auto where = eng::storage::assets::resolve("config/remote_assets.json"))
    assets_parent = where->parent_path().parent_path().parent_path();
  s.base_url = resolve_base_url(base, assets_parent);
  if (!s.base_url.empty() && !allowed_source(s.base_url, &s.allow_http)) {
    // The index and its checksums come from the same place: over plain http
    // anyone on the path could hand us packs of their own.
    log("refused " + s.base_url + ": packs come only over https (or from this machine)");
    s.base_url.clear();
  }
  {
    std::lock_guard<std::mutex> lock(s.mu);
    // Until the server answers, the copy kept from the last successful fetch.
    s.index = cached_index(s.max_pack_bytes).value_or(std::vector<PackInfo>{});
    s.index_done = false;
    s.stopping = false;
    s.listing.clear();
    s.list_pos = 0;
  }
  s.cancel = false;
  s.busy = false;
  recover_interrupted_swaps();  // and the other leftovers of an interrupted run
  s.initialised = true;
  log("packs from " + s.base_url);
  s.index_thread = std::thread(fetch_index, s.base_url);
  return !s.base_url.empty();
}

}  // namespace

bool init() { return start(std::nullopt); }
bool init(const std::string& base_url) { return start(base_url); }

void shutdown() {
  State& s = st();
  s.cancel = true;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.stopping = true;
  }
  join_threads();
  s.cancel = false;
  s.busy = false;
  s.initialised = false;
}

std::string list_first(const std::string& folder) {
  State& s = st();
  std::string dir = folder;
  if (dir.rfind("./", 0) == 0) dir = dir.substr(2);
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  std::vector<std::string> names;
  if (s.initialised)
    for (const PackInfo& p : index_now())
      if (p.id.rfind(dir + "/", 0) == 0) names.push_back(p.id.substr(dir.size() + 1));
  s.listing = std::move(names);
  s.list_pos = 0;
  return list_next();
}

std::string list_next() {
  State& s = st();
  return s.list_pos < s.listing.size() ? s.listing[s.list_pos++] : std::string();
}

std::string check(const std::string& pack_id) {
  if (!valid_pack_id(pack_id)) return R"({"r":"absent"})";
  auto text = eng::storage::read_file(manifest_path(pack_id));
  if (!text) return R"({"r":"absent"})";
  nlohmann::json m = nlohmann::json::parse(*text, nullptr, false);
  if (!m.is_object() || config_text(m, "id") != pack_id || !m.contains("files") || !m["files"].is_array())
    return R"({"r":"damaged"})";
  const fs::path dir = pack_dir(pack_id);
  for (const auto& f : m["files"]) {
    if (!f.is_object()) return R"({"r":"damaged"})";
    const std::string name = config_text(f, "name");
    std::error_code ec;
    if (!pack::safe_entry_name(name)) return R"({"r":"damaged"})";
    const fs::path p = dir / name;
    if (!fs::is_regular_file(p, ec) || !f.contains("size") || !f["size"].is_number_unsigned() ||
        fs::file_size(p, ec) != f["size"].get<uint64_t>() || ec)
      return R"({"r":"damaged"})";
  }
  if (st().initialised) {
    if (auto info = find_pack(pack_id); info && info->sha256 != config_text(m, "sha256")) return R"({"r":"outdated"})";
  }
  return R"({"r":"ready"})";
}

std::string download(const std::string& pack_id) {
  State& s = st();
  if (!s.initialised) return R"({"r":"off"})";
  if (s.busy) return R"({"r":"busy"})";
  auto info = find_pack(pack_id);
  if (!info) return R"({"r":"unknown"})";
  if (s.worker.joinable()) s.worker.join();  // the last one has finished
  s.cancel = false;
  s.busy = true;
  log("downloading " + pack_id);
  s.worker = std::thread(run_download, *info);
  return R"({"r":"start"})";
}

void cancel() {
  State& s = st();
  if (s.busy) s.cancel = true;
}

bool downloading() { return st().busy; }

void set_install_fault(std::function<InstallFault(const std::string& step)> hook) { fault_hook() = std::move(hook); }

bool index_arrived() {
  State& s = st();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.index_done;
}

}  // namespace ext::remote
