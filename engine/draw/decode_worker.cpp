/*
 * Decodes PNG pictures on one background thread, which also writes cache files. Paths wait in
 * queue_, run() takes them one at a time, and results stay in finished_ until claim() or
 * take_finished() collects them. One mutex guards this shared state; run() releases it during file
 * work and decoding, with busy_ naming the job under way. The thread starts with the first job and
 * ends in stop(), after which new jobs start it again.
 */
#include "decode_worker.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "engine/storage.h"

namespace eng::gfx::detail {

// The contents count too, so a file changed under the same path gets a new key, barring a hash
// collision at equal size.
std::string picture_key(const std::string& asset_path, const std::string& bytes) {
  return asset_path + '\n' + std::to_string(bytes.size()) + ':' + std::to_string(std::hash<std::string>{}(bytes));
}

std::optional<std::string> read_picture_file(const std::string& asset_path, std::string* why) {
  why->clear();
  std::optional<std::string> bytes = storage::assets::read(asset_path, kMaxPictureBytes);
  // why stays empty here; it is filled only when contents were read but refused.
  if (!bytes) return std::nullopt;
  // Refused before decoding: a small file may claim a picture that would
  // need gigabytes.
  uint32_t pw = 0, ph = 0;
  if (!picture_size(*bytes, &pw, &ph)) {
    *why = "not a PNG picture";
    return std::nullopt;
  }
  if (pw == 0 || ph == 0 || pw > uint32_t(kMaxPictureSide) || ph > uint32_t(kMaxPictureSide)) {
    *why = std::to_string(pw) + "x" + std::to_string(ph) + " is beyond the limit of " +
           std::to_string(kMaxPictureSide) + " pixels a side";
    return std::nullopt;
  }
  return bytes;
}

PixelsPtr decode_png(const std::string& bytes, std::string* error) {
  // Reads straight from bytes without a copy, so bytes must outlive the load. The 1 in the next
  // call makes SDL_image close rw, even on failure.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* img = rw ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr;
  if (!img) {
    *error = IMG_GetError();
    return nullptr;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_ABGR8888, 0);  // bytes R,G,B,A
  SDL_FreeSurface(img);
  if (!rgba) {
    *error = SDL_GetError();
    return nullptr;
  }
  auto px = std::make_shared<Pixels>();
  px->w = rgba->w;
  px->h = rgba->h;
  px->rgba.resize(size_t(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // Row by row, because pitch can be larger than the width times 4.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&px->rgba[size_t(y) * rgba->w * 4], static_cast<uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                size_t(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return px;
}

DecodeWorker& decode_worker() {
  static DecodeWorker w;
  return w;
}

void DecodeWorker::enqueue(const std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> lock(mu_);
  bool added = false;
  for (const std::string& p : paths) {
    // Skips paths that are waiting, being decoded, or finished but not collected. Once collected,
    // a path can be decoded again.
    if (p.empty() || p == busy_ || std::find(queue_.begin(), queue_.end(), p) != queue_.end() ||
        std::any_of(finished_.begin(), finished_.end(), [&](const Decoded& d) { return d.path == p; }))
      continue;
    queue_.push_back(p);
    added = true;
  }
  if (!added) return;
  if (!thread_.joinable()) {
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

void DecodeWorker::write_later(const std::filesystem::path& path, std::string bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  // Newer bytes replace a write still waiting for the same path, so outdated contents are not
  // written first.
  auto it = std::find_if(writes_.begin(), writes_.end(), [&](const auto& w) { return w.first == path; });
  if (it != writes_.end())
    it->second = std::move(bytes);
  else
    writes_.emplace_back(path, std::move(bytes));
  if (!thread_.joinable()) {
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
  }
  wake_.notify_one();
}

std::optional<Decoded> DecodeWorker::claim(const std::string& path) {
  std::unique_lock<std::mutex> lock(mu_);
  if (auto q = std::find(queue_.begin(), queue_.end(), path); q != queue_.end()) {
    queue_.erase(q);  // not begun: the load decodes it itself
    return std::nullopt;
  }
  // Begun: it finishes sooner than a decode of our own would.
  done_.wait(lock, [&] { return busy_ != path; });
  auto it = std::find_if(finished_.begin(), finished_.end(), [&](const Decoded& d) { return d.path == path; });
  // Also the result when the worker could not read or decode the file.
  if (it == finished_.end()) return std::nullopt;
  Decoded d = std::move(*it);
  finished_.erase(it);
  return d;
}

std::vector<Decoded> DecodeWorker::take_finished() {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<Decoded> out;
  out.swap(finished_);
  return out;
}

void DecodeWorker::stop() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Waiting pictures are dropped, but writes_ is kept: run() finishes those before it looks at
    // stopping_.
    queue_.clear();
    stopping_ = true;
  }
  wake_.notify_all();
  let_go_.notify_all();
  // Joined without the mutex, which run() needs in order to finish.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mu_);
  finished_.clear();
  stopping_ = false;
}

void DecodeWorker::hold(bool on) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    held_ = on;
  }
  let_go_.notify_all();
}

std::string DecodeWorker::busy() const {
  std::lock_guard<std::mutex> lock(mu_);
  return busy_;
}

uint64_t DecodeWorker::decodes() const {
  std::lock_guard<std::mutex> lock(mu_);
  return decodes_;
}

size_t DecodeWorker::queued() const {
  std::lock_guard<std::mutex> lock(mu_);
  return queue_.size() + writes_.size() + (busy_.empty() ? 0 : 1);
}

void DecodeWorker::run() {
  std::unique_lock<std::mutex> lock(mu_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty() || !writes_.empty(); });
    if (!writes_.empty()) {
      auto [path, bytes] = std::move(writes_.front());
      writes_.erase(writes_.begin());
      busy_ = path.string();
      lock.unlock();
      std::string error;  // a cache: an unwritten file only costs the next start its head start
      storage::write_file_atomic(path, bytes, &error);
      lock.lock();
      busy_.clear();
      continue;
    }
    if (stopping_) return;
    busy_ = std::move(queue_.front());
    queue_.pop_front();
    const std::string path = busy_;
    // While held, the picture already counts as busy, so claim() for it blocks until hold(false)
    // or stop().
    let_go_.wait(lock, [&] { return !held_ || stopping_; });
    lock.unlock();
    Decoded d;
    d.path = path;
    std::string why;
    if (std::optional<std::string> bytes = read_picture_file(path, &why)) {
      d.key = picture_key(path, *bytes);
      d.pixels = decode_png(*bytes, &why);
    }
    // A file that does not read or decode is left to its load, which says why.
    lock.lock();
    if (d.pixels) {
      ++decodes_;
      finished_.push_back(std::move(d));
    }
    // Cleared under the same lock that stored the result, so a waiting claim() finds it in
    // finished_ when it wakes.
    busy_.clear();
    done_.notify_all();
  }
}

}  // namespace eng::gfx::detail
