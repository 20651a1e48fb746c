// A voice-pack server on the loopback interface, on a free port, in its own
// thread; stops with the object. Serves an index and pack archives.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace test_support {

class PackServer {
 public:
  PackServer() {
    port_ = svr_.bind_to_any_port("127.0.0.1");
    svr_.set_logger([this](const httplib::Request& req, const httplib::Response&) {
      std::lock_guard<std::mutex> lock(mu_);
      paths_.push_back(req.path);
    });
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
  }
  ~PackServer() {
    stopping_ = true;
    svr_.stop();
    thread_.join();
  }
  PackServer(const PackServer&) = delete;
  PackServer& operator=(const PackServer&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  httplib::Server& svr() { return svr_; }
  std::atomic<bool> stopping_{false};

  // An index entry of the pack "sound/<code>".
  static nlohmann::json entry(const std::string& code, const std::string& file, size_t size, const std::string& sha) {
    return {{"id", "sound/" + code}, {"file", file}, {"size", size}, {"sha256", sha}};
  }
  // Serves "/index.json" listing `packs`.
  void serve_index(const nlohmann::json& packs) {
    const std::string index = nlohmann::json{{"packs", packs}}.dump();
    svr_.Get("/index.json", [index](const httplib::Request&, httplib::Response& r) {
      r.set_content(index, "application/json");
    });
  }
  void serve_file(const std::string& name, const std::string& body) {
    svr_.Get("/" + name, [body](const httplib::Request&, httplib::Response& r) {
      r.set_content(body, "application/octet-stream");
    });
  }
  // Serves `body` in chunks of `chunk` bytes, `pause_ms` apart.
  void serve_slowly(const std::string& name, const std::string& body, size_t chunk, int pause_ms) {
    std::atomic<bool>* stopping = &stopping_;
    svr_.Get("/" + name, [body, chunk, pause_ms, stopping](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(body.size(), "application/octet-stream",
                             [body, chunk, pause_ms, stopping](size_t offset, size_t, httplib::DataSink& sink) {
                               if (*stopping) return false;
                               std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
                               sink.write(body.data() + offset, std::min(chunk, body.size() - offset));
                               return true;
                             });
    });
  }
  // Announces the whole length, sends half of it and drops the connection.
  void serve_truncated(const std::string& name, const std::string& body) {
    svr_.Get("/" + name, [body](const httplib::Request&, httplib::Response& r) {
      r.set_content_provider(body.size(), "application/octet-stream",
                             [body](size_t offset, size_t, httplib::DataSink& sink) {
                               if (offset >= body.size() / 2) return false;
                               sink.write(body.data(), body.size() / 2);
                               return true;
                             });
    });
  }
  // Every path requested so far.
  std::vector<std::string> paths() const {
    std::lock_guard<std::mutex> lock(mu_);
    return paths_;
  }

 private:
  httplib::Server svr_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mu_;
  std::vector<std::string> paths_;
};

}  // namespace test_support
