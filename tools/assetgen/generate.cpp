// The whole run: decide what is out of date, generate it on all cores and
// remember what was made in a stamp file per output folder.
#include "assetgen.hpp"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace assetgen {

namespace {

// A folder without a stamp file gives an empty map, so no job there matches and all of them are
// generated.
std::map<std::string, std::string> read_stamps(const fs::path& root) {
  std::map<std::string, std::string> stamps;
  std::ifstream in(root / kStampFile);
  if (!in) return stamps;
  try {
    json j = json::parse(in);
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.value().is_string()) stamps[it.key()] = it.value().get<std::string>();
  } catch (const json::exception&) {
    stamps.clear();  // a damaged stamp file only costs a full rebuild
  }
  return stamps;
}

void write_stamps(const fs::path& root, const std::map<std::string, std::string>& stamps) {
  json j = json::object();
  for (const auto& [k, v] : stamps) j[k] = v;
  std::string text = j.dump(1) + "\n";
  std::ifstream in(root / kStampFile, std::ios::binary);
  std::stringstream old;
  old << in.rdbuf();
  // The map is sorted by key, so equal stamps give equal text and this comparison holds from run
  // to run.
  if (in && old.str() == text) return;  // unchanged: leave the file alone
  fs::create_directories(root);
  std::ofstream(root / kStampFile, std::ios::binary) << text;
}

// A skeleton's region pictures are known only by building it in memory, so that a deleted region
// picture is noticed too.
std::vector<std::string> outputs_of(const Job& j) {
  std::vector<std::string> out{j.out};
  if (j.kind == Job::Kind::Skeleton)
    for (const auto& p : build_skeleton(j.skeleton).regions) out.push_back(p.path);
  return out;
}

// A skeleton gets the root instead of a file path, since it writes several files with paths
// relative to it.
void generate(const Job& j, const fs::path& root, const Options& opt) {
  switch (j.kind) {
    case Job::Kind::Picture: write_picture(j.picture, root / j.out); break;
    case Job::Kind::Sound: write_sound(j.sound, root / j.out, opt.speech); break;
    case Job::Kind::Skeleton: write_skeleton(j.skeleton, root); break;
  }
}

}  // namespace

RunReport run(const Options& opt) {
  Manifest m = load_manifest(opt.manifest);  // throws before anything is written
  struct Root {
    fs::path dir;
    std::map<std::string, std::string> old, fresh;
  };
  std::vector<Root> roots{{opt.out, {}, {}}};
  // The number beside each job is its index in roots: 0 for game assets, 1 for voice packs.
  std::vector<std::pair<Job, size_t>> all;
  for (auto& j : m.jobs) all.emplace_back(std::move(j), 0);
  if (opt.packs_out) {
    roots.push_back({*opt.packs_out, {}, {}});
    for (auto& j : voice_pack_jobs(m)) all.emplace_back(std::move(j), 1);
  }
  for (auto& r : roots) r.old = read_stamps(r.dir);

  RunReport report;
  std::vector<size_t> todo;
  for (size_t i = 0; i < all.size(); ++i) {
    const auto& [job, root] = all[i];
    auto& r = roots[root];
    bool fresh = !opt.force;
    if (fresh) {
      auto it = r.old.find(job.out);
      fresh = it != r.old.end() && it->second == job.stamp;
    }
    // A matching stamp is not enough: if one output file is gone, the job is made again.
    if (fresh)
      for (const auto& o : outputs_of(job)) fresh = fresh && fs::exists(r.dir / o);
    if (fresh) {
      // The new map starts empty, so the stamp of a job no longer in the manifest drops out.
      r.fresh[job.out] = job.stamp;
      ++report.skipped;
    } else {
      todo.push_back(i);
    }
  }

  std::mutex lock;
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // Each index goes to one worker. With 3 jobs the counter hands out 0, 1 and 2, and a worker
    // that draws 3 or more stops.
    for (size_t k; (k = next++) < todo.size();) {
      const auto& [job, root] = all[todo[k]];
      try {
        generate(job, roots[root].dir, opt);
        std::lock_guard<std::mutex> g(lock);
        // Stamped only after generate returns, so a job that throws has no stamp and is tried
        // again next run.
        roots[root].fresh[job.out] = job.stamp;
        ++report.written;
      } catch (const std::exception& e) {
        std::lock_guard<std::mutex> g(lock);
        report.errors.push_back(job.source + ": " + e.what());
      }
    }
  };
  // hardware_concurrency may return 0, hence the minimum of 1.
  int threads = opt.threads > 0 ? opt.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  threads = std::min<int>(threads, static_cast<int>(std::max<size_t>(1, todo.size())));
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread works too: 8 cores and 3 jobs make 2 extra threads.
  for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();

  // After the joins the maps are read without the lock. With nothing to do, a root is still
  // written if stamps dropped out.
  for (auto& r : roots)
    if (!todo.empty() || r.fresh != r.old) write_stamps(r.dir, r.fresh);
  // Threads finish in any order; sorting keeps the error list stable.
  std::sort(report.errors.begin(), report.errors.end());
  return report;
}

}  // namespace assetgen
