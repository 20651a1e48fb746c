// The engine's picture worker: one thread that reads and decodes picture
// files ahead of the loads that will want them. It makes no GL call and
// touches no drawing state; the main thread takes its results between
// frames (pictures_take_decoded) and puts them into the decoded-picture
// cache, so the game's own code never sees another thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal.h"

namespace eng::gfx::detail {

// The decoded-picture cache's key of a file: its path and its bytes, so a
// file changed on disk is decoded anew.
std::string picture_key(const std::string& asset_path, const std::string& bytes);
// A PNG file's pixels; null (and *error set) when it does not decode. Safe on
// any thread.
PixelsPtr decode_png(const std::string& bytes, std::string* error);
// The file's bytes when it is a PNG within the size limits (kMaxPictureBytes,
// kMaxPictureSide); otherwise nullopt and *why says what is wrong (empty for
// a file that cannot be read).
std::optional<std::string> read_picture_file(const std::string& asset_path, std::string* why);

struct Decoded {
  std::string path;
  std::string key;
  PixelsPtr pixels;  // null when the file could not be read or decoded
};

class DecodeWorker {
 public:
  DecodeWorker() = default;
  DecodeWorker(const DecodeWorker&) = delete;
  DecodeWorker& operator=(const DecodeWorker&) = delete;
  ~DecodeWorker() { stop(); }

  // Queues the files not queued, being decoded or decoded and not yet taken;
  // starts the thread on first use.
  void enqueue(const std::vector<std::string>& paths);
  // What a load of `path` finds: a file still queued leaves the queue (the
  // load decodes it itself, nullopt); one being decoded is waited for; a
  // finished one is handed over. nullopt when the worker has nothing of it.
  std::optional<Decoded> claim(const std::string& path);
  // Writes the file (atomically, in the save folder's way) on the worker,
  // ahead of the decodes still queued; a later call for the same file before
  // the write replaces its bytes. A write asked for is done before stop()
  // returns.
  void write_later(const std::filesystem::path& path, std::string bytes);
  // Every finished decode, in the order finished.
  std::vector<Decoded> take_finished();
  // Drops the queue and what was not taken, lets the decode under way end
  // and joins the thread. The worker can start again afterwards.
  void stop();

  // For tests: while held, the worker stops before decoding the file it has
  // taken (busy() names it) until let go.
  void hold(bool on);
  std::string busy() const;

  uint64_t decodes() const;  // decodes done on the worker since the start
  size_t queued() const;     // files waiting or being decoded, and writes waiting

 private:
  void run();

  mutable std::mutex mu_;
  std::condition_variable wake_;  // work queued or stop asked
  std::condition_variable done_;  // a decode finished
  std::condition_variable let_go_;
  bool held_ = false;
  std::deque<std::string> queue_;
  std::string busy_;  // the file being decoded, "" for none
  std::vector<Decoded> finished_;
  std::vector<std::pair<std::filesystem::path, std::string>> writes_;
  bool stopping_ = false;
  uint64_t decodes_ = 0;
  std::thread thread_;
};

// The engine's one worker.
DecodeWorker& decode_worker();

}  // namespace eng::gfx::detail
