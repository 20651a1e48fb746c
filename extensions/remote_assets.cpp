#include "extensions/remote_assets.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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

bool valid_code(const std::string& c) {
  if (c.empty() || c.size() > 16) return false;
  return std::all_of(c.begin(), c.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
  });
}

// "sound/ru": a folder and a code, both plain names.
bool valid_pack_id(const std::string& id) {
  size_t slash = id.find('/');
  return slash != std::string::npos && valid_code(id.substr(0, slash)) && valid_code(id.substr(slash + 1));
}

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
    p.id = e.value("id", "");
    p.file = e.value("file", "");
    p.sha256 = e.value("sha256", "");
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
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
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
    if (idx)
      eng::storage::write_file_atomic(cache_path(), text);
    else
      why = "index is not valid (" + std::to_string(text.size()) + " bytes)";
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

void run_download(PackInfo p) {
  State& s = st();
  const fs::path tmp = tmp_root();
  const std::string stem = p.id.substr(p.id.find('/') + 1);
  const fs::path part = tmp / (stem + ".part"), fresh = tmp / (stem + ".new"), old = tmp / (stem + ".old");
  auto finish = [&](const std::string& why) {
    remove_quietly(part);
    remove_quietly(fresh);
    remove_quietly(old);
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
  remove_quietly(fresh);
  remove_quietly(old);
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
  why = unpack(*bytes, fresh, &files);
  if (!why.empty()) return finish(why);
  if (s.cancel) return finish("cancelled");

  // Swap in: the manifest goes first and comes back last, so a crash in
  // between leaves a pack that is not reported ready.
  const fs::path dest = pack_dir(p.id), man = manifest_path(p.id);
  fs::remove(man, ec);
  fs::create_directories(dest.parent_path(), ec);
  if (fs::exists(dest, ec)) fs::rename(dest, old, ec);
  if (ec) return finish("cannot move the old pack away");
  fs::rename(fresh, dest, ec);
  if (ec) return finish("cannot move the pack into place");
  nlohmann::json m = {{"id", p.id}, {"sha256", p.sha256}, {"size", p.size}, {"files", files}};
  if (!eng::storage::write_file_atomic(man, m.dump())) {
    remove_quietly(dest);
    return finish("cannot write the manifest");
  }
  finish("");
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

bool start(const std::optional<std::string>& base_url_in) {
  shutdown();
  State& s = st();
  const nlohmann::json cfg = read_config("remote_assets.json");
  std::string base = base_url_in ? *base_url_in : cfg.value("base_url", std::string());
  s.connect_timeout_s = cfg.value("connect_timeout_s", 15L);
  s.stall_timeout_s = cfg.value("stall_timeout_s", 30L);
  s.max_pack_bytes = cfg.value("max_pack_bytes", static_cast<uint64_t>(64ull << 20));

  fs::path assets_parent = fs::current_path();
  if (auto where = eng::storage::assets::resolve("config/remote_assets.json"))
    assets_parent = where->parent_path().parent_path().parent_path();
  s.base_url = resolve_base_url(base, assets_parent);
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
  remove_quietly(tmp_root());  // leftovers of an interrupted run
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
  if (!m.is_object() || m.value("id", "") != pack_id || !m.contains("files") || !m["files"].is_array())
    return R"({"r":"damaged"})";
  const fs::path dir = pack_dir(pack_id);
  for (const auto& f : m["files"]) {
    if (!f.is_object()) return R"({"r":"damaged"})";
    const std::string name = f.value("name", "");
    std::error_code ec;
    if (!pack::safe_entry_name(name)) return R"({"r":"damaged"})";
    const fs::path p = dir / name;
    if (!fs::is_regular_file(p, ec) || fs::file_size(p, ec) != f.value("size", uint64_t{0}) || ec)
      return R"({"r":"damaged"})";
  }
  if (st().initialised) {
    if (auto info = find_pack(pack_id); info && info->sha256 != m.value("sha256", "")) return R"({"r":"outdated"})";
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

bool index_arrived() {
  State& s = st();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.index_done;
}

}  // namespace ext::remote
