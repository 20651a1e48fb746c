// The mixer: playing sounds ("voices"), their gain and position, and the two
// clocks that drive them (the game frame headless, the SDL callback with a
// device). Every public call takes the mix lock, so the device thread and the
// game never see a voice half changed.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "decode.h"
#include "engine/audio.h"
#include "engine/storage.h"
#include "engine/types.h"
#include "engine/frame_loop.h"

namespace eng::audio {

namespace {

using detail::Resampler;

// A sound decoded whole at the mixer rate.
struct Clip {
  std::vector<float> frames;  // interleaved stereo
  int64_t length = 0;         // frames
  double seconds = 0;         // length in the file's own rate
};

// Decoded clips by resolved path, bounded: once the kept samples pass the
// limit the least recently used clips go (a clip still playing lives on in
// its voice until it ends).
class ClipCache {
 public:
  // In bytes: 33554432, which at 48000 Hz and 8 bytes a stereo frame holds about 87 seconds of
  // sound.
  static constexpr size_t kDefaultLimit = size_t(32) << 20;

  // A hit moves the key to the front of order_. splice relinks the node without copying it, so the
  // iterator kept in map_ stays valid.
  std::shared_ptr<const Clip> find(const std::string& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.second);
    return it->second.first;
  }
  void put(const std::string& key, std::shared_ptr<const Clip> clip) {
    // Dropping the old entry first takes its size off bytes_ and its key out of order_; otherwise
    // a replaced clip would be counted twice.
    if (auto it = map_.find(key); it != map_.end()) drop(it);
    order_.push_front(key);
    bytes_ += size_of(*clip);
    map_.emplace(key, std::make_pair(std::move(clip), order_.begin()));
    // The newest stays even when it alone is over the limit.
    trim();
  }
  void set_limit(size_t bytes) {
    limit_ = bytes;
    trim();
  }
  // Puts the limit back to the default too, so a limit set by the game lasts only until shutdown
  // clears the cache.
  void clear() {
    map_.clear();
    order_.clear();
    bytes_ = 0;
    limit_ = kDefaultLimit;
  }
  size_t bytes() const { return bytes_; }

 private:
  using Map = std::unordered_map<std::string, std::pair<std::shared_ptr<const Clip>, std::list<std::string>::iterator>>;
  // Counts the samples alone; keys and list nodes are left out of the limit.
  static size_t size_of(const Clip& c) { return c.frames.size() * sizeof(float); }
  void drop(Map::iterator it) {
    bytes_ -= size_of(*it->second.first);
    // The list node goes before the map entry, because the iterator that finds it is stored in
    // that entry.
    order_.erase(it->second.second);
    map_.erase(it);
  }
  void trim() {
    while (bytes_ > limit_ && order_.size() > 1) drop(map_.find(order_.back()));
  }
  Map map_;
  std::list<std::string> order_;
  size_t bytes_ = 0;
  size_t limit_ = kDefaultLimit;
};

std::atomic<int> g_open_streams{0};

// Ties the open stream count to object lifetime: a stopped or evicted stream counts until its
// voice is really freed.
struct Stream {
  explicit Stream(std::unique_ptr<Resampler> r) : res(std::move(r)) { ++g_open_streams; }
  ~Stream() { --g_open_streams; }
  std::unique_ptr<Resampler> res;
};

// One playing sound. Either clip or stream is set, not both: clip voices track their place in
// cursor, while a stream's resampler keeps its own. The helper methods below hide that difference
// from the mixer.
struct Voice {
  SoundHandle handle = 0;
  std::string key;  // resolved file path
  std::shared_ptr<const Clip> clip;
  std::unique_ptr<Stream> stream;
  int64_t cursor = 0;  // clip frames mixed in the current pass
  bool loop = false;
  bool paused = false;
  bool mixed = false;  // some samples have been mixed
  bool done = false;
  int priority = 10;
  // gain is the current value and moves by step after each mixed frame, until fade_left reaches
  // zero.
  double gain = 1.0, target = 1.0, step = 0.0;
  int64_t fade_left = 0;  // samples until the gain reaches target

  int64_t pass_cursor() const { return stream ? stream->res->cursor() : cursor; }
  bool at_end() const { return stream ? stream->res->at_end() : cursor >= clip->length; }
  int64_t length() const { return stream ? stream->res->length() : clip->length; }
};

struct State {
  // Not recursive, so functions that lock it, such as path_of, must be called before the caller
  // takes it. It and cache_mu are never held together here, which leaves no lock order to keep.
  std::mutex mu;  // guards everything below except the cache
  bool initialized = false;
  bool headless = true;
  int rate = 48000;
  SDL_AudioDeviceID device = 0;
  bool sdl_audio_started = false;
  double master = 1.0;
  std::vector<std::unique_ptr<Voice>> voices;   // oldest first
  std::vector<std::unique_ptr<Voice>> retired;  // over; freed off the device thread
  std::unordered_map<std::string, std::string> names;
  // Grows with each successful start until take_started or shutdown empties it.
  std::vector<Started> started;
  std::vector<float> scratch, tmp;
  double peak = 0.0;

  std::mutex cache_mu;  // the decoded-clip cache (game thread only, but cheap)
  ClipCache cache;
};

State& st() {
  static State s;
  return s;
}

// Handles stay unique for the whole run, across shutdown and init.
std::atomic<SoundHandle> g_next_handle{1};

// Unregistered names come back unchanged, so callers can pass an asset path directly.
std::string path_of(State& s, const std::string& name_or_path) {
  std::lock_guard lk(s.mu);
  auto it = s.names.find(name_or_path);
  return it == s.names.end() ? name_or_path : it->second;
}

// The resolved path identifies an asset in both the cache and the voices, so a registered name and
// its plain path find the same sound. It takes mu through path_of, so callers must not hold that
// lock.
std::optional<std::string> resolve_key(State& s, const std::string& name_or_path) {
  std::string rel = path_of(s, name_or_path);
  if (!storage::assets::valid_path(rel)) return std::nullopt;
  auto p = storage::assets::resolve(rel);
  if (!p) return std::nullopt;
  return p->string();
}

// Whole decode of a file, cached by its resolved path.
std::shared_ptr<const Clip> load_clip(State& s, const std::string& key, int rate) {
  {
    // The lock covers the lookup only; reading and decoding below run without it. The key doesn't
    // carry the rate, which works because shutdown empties the cache before init can set another
    // rate.
    std::lock_guard lk(s.cache_mu);
    if (auto kept = s.cache.find(key)) return kept;
  }
  auto src = detail::open_file_source(key);
  if (!src) return nullptr;
  // Effects are small: read the file into memory and decode from there.
  std::string bytes;
  {
    char buf[65536];
    size_t n;
    while ((n = src->read(buf, sizeof buf)) > 0) bytes.append(buf, n);
  }
  auto dec = detail::open_decoder(detail::memory_source(std::move(bytes)));
  if (!dec) return nullptr;
  auto clip = std::make_shared<Clip>();
  // Read before dec is moved into the resampler. Taken at the file's own rate, it is free of the
  // rounding in length.
  clip->seconds = double(dec->total_frames()) / dec->rate();
  Resampler res(std::move(dec), rate);
  clip->length = res.length();
  clip->frames.resize(size_t(clip->length) * 2);
  int64_t done = 0;
  while (done < clip->length) {
    int n = res.produce(clip->frames.data() + done * 2,
                        int(std::min<int64_t>(clip->length - done, 1 << 16)));
    if (n == 0) break;
    done += n;
  }
  std::lock_guard lk(s.cache_mu);
  s.cache.put(key, clip);
  return clip;
}

// Mixes `frames` stereo frames into out. Caller holds the lock.
void mix_locked(State& s, float* out, int frames) {
  // Clears the whole buffer first, so silence is written where no voice plays and the voices below
  // can simply add to it.
  std::fill(out, out + size_t(frames) * 2, 0.0f);
  if (s.tmp.size() < size_t(frames) * 2) s.tmp.resize(size_t(frames) * 2);
  float* tmp = s.tmp.data();
  const double master = s.master;
  for (auto& vp : s.voices) {
    Voice& v = *vp;
    // A paused voice is skipped entirely, so its position and any running fade stand still until
    // it is resumed.
    if (v.paused || v.done) continue;
    int got = 0;
    // Fills tmp across loop ends, so a loop has no gap. A looping clip of 300 frames in a mix of
    // 800 gives 300, 300 and 200, and leaves cursor at 200.
    while (got < frames) {
      int n;
      if (v.stream) {
        n = v.stream->res->produce(tmp + got * 2, frames - got);
      } else {
        n = int(std::min<int64_t>(frames - got, v.clip->length - v.cursor));
        std::copy_n(v.clip->frames.data() + v.cursor * 2, size_t(n) * 2, tmp + got * 2);
        v.cursor += n;
      }
      got += n;
      if (got < frames && v.at_end()) {
        // The length check matters for an empty looping sound, which would otherwise restart
        // forever without adding a frame.
        if (!v.loop || v.length() == 0) break;
        if (v.stream) {
          if (!v.stream->res->restart()) break;
        } else {
          v.cursor = 0;
        }
      } else if (n == 0) {
        break;
      }
    }
    if (got > 0) v.mixed = true;
    for (int i = 0; i < got; ++i) {
      // Gain is taken anew for each frame, so a fade moves smoothly within a mix. Both channels
      // share it.
      float g = float(v.gain * master);
      out[2 * i] += tmp[2 * i] * g;
      out[2 * i + 1] += tmp[2 * i + 1] * g;
      if (v.fade_left > 0) {
        if (--v.fade_left == 0) {
          // Lands exactly on the target instead of keeping the rounding error summed up by the
          // steps.
          v.gain = v.target;
        } else {
          v.gain += v.step;
        }
      }
    }
    // Over at the end of the mix that took its last sample.
    // A loop only falls short when its file fails.
    if ((v.at_end() && !v.loop) || got < frames) v.done = true;
  }
  // Clamps after all voices are added, so loud voices can still be offset by others in the sum.
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  for (auto it = s.voices.begin(); it != s.voices.end();) {
    if ((*it)->done) {
      // Moved instead of freed, because this may run on the device thread; advance_frame or
      // shutdown frees it. The handle stops being found at once.
      s.retired.push_back(std::move(*it));
      it = s.voices.erase(it);
    } else {
      ++it;
    }
  }
}

void SDLCALL device_callback(void*, Uint8* stream, int len) {
  State& s = st();
  // A stereo float frame takes 8 bytes, so 8192 bytes make 1024 frames.
  int frames = len / int(sizeof(float) * 2);
  std::lock_guard lk(s.mu);
  mix_locked(s, reinterpret_cast<float*>(stream), frames);
}

Voice* find_locked(State& s, SoundHandle h) {
  // Zero is what a failed play returns, so it matches no voice.
  if (h == 0) return nullptr;
  for (auto& v : s.voices)
    if (v->handle == h) return v.get();
  return nullptr;
}

// Takes the voices matching `pred` out of the list; they are destroyed by the
// caller after the lock is released.
template <class Pred>
std::vector<std::unique_ptr<Voice>> take_out_locked(State& s, Pred pred) {
  std::vector<std::unique_ptr<Voice>> out;
  for (auto it = s.voices.begin(); it != s.voices.end();) {
    if (pred(**it)) {
      out.push_back(std::move(*it));
      it = s.voices.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

// Gives the voice its handle and adds it to the mix, or returns 0. When the list is full, the
// oldest voice of the lowest priority makes way, unless the newcomer ranks below it. If the lowest
// priority present is 5, a new 5 replaces the oldest 5 and a new 4 is refused. Paused voices take
// up places as well.
SoundHandle start_voice(State& s, std::unique_ptr<Voice> v, const std::string& name) {
  std::vector<std::unique_ptr<Voice>> evicted;
  std::lock_guard lk(s.mu);
  // Checked again because the lock was released while the caller loaded the file.
  if (!s.initialized) return 0;
  if (int(s.voices.size()) >= kMaxVoices) {
    auto low = s.voices.begin();
    for (auto it = s.voices.begin(); it != s.voices.end(); ++it)
      if ((*it)->priority < (*low)->priority) low = it;
    if (v->priority < (*low)->priority) return 0;
    evicted.push_back(std::move(*low));
    s.voices.erase(low);
  }
  v->handle = g_next_handle++;
  SoundHandle h = v->handle;
  s.voices.push_back(std::move(v));
  // Records the name as the caller gave it, not the resolved path.
  s.started.push_back({name, h});
  return h;
  // `evicted` is freed after the lock (declared before it).
}

}  // namespace

bool init(const Config& cfg) {
  // Ends a running session first, so a second init starts with no voices and an empty cache.
  shutdown();
  State& s = st();
  int rate = cfg.sample_rate > 0 ? cfg.sample_rate : 48000;
  SDL_AudioDeviceID dev = 0;
  bool started_sdl = false;
  if (!cfg.headless) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
      started_sdl = true;
      SDL_AudioSpec want{}, have{};
      want.freq = rate;
      want.format = AUDIO_F32SYS;
      want.channels = 2;
      want.samples = 1024;
      want.callback = device_callback;
      // The last argument allows no format changes, so SDL converts if the hardware differs and
      // the callback still gets stereo float at the rate asked for.
      dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      // A failed open isn't an error for the caller: dev stays 0, and the mixer runs headless,
      // driven by advance_frame.
      if (dev == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        started_sdl = false;
      }
    }
  }
  {
    std::lock_guard lk(s.mu);
    s.initialized = true;
    s.rate = rate;
    s.device = dev;
    s.headless = dev == 0;
    s.sdl_audio_started = started_sdl;
    s.master = 1.0;
    s.peak = 0.0;
    // Must hold the frame count that advance_frame works out from the same division.
    s.scratch.assign(size_t(rate / kFps) * 2, 0.0f);
  }
  // SDL opens the device paused. Starting it last means the first callback finds the state fully
  // set.
  if (dev) SDL_PauseAudioDevice(dev, 0);
  return true;
}

void shutdown() {
  State& s = st();
  SDL_AudioDeviceID dev;
  bool sdl;
  {
    // Takes the device out of the state under the lock, then closes it below without the lock. The
    // callback locks mu, so closing while holding it could wait forever.
    std::lock_guard lk(s.mu);
    if (!s.initialized) return;
    dev = s.device;
    sdl = s.sdl_audio_started;
    s.device = 0;
    s.sdl_audio_started = false;
  }
  if (dev) SDL_CloseAudioDevice(dev);  // waits for the callback to return
  if (sdl) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Declared outside the block, so the voices are freed after mu is released.
  std::vector<std::unique_ptr<Voice>> gone, retired;
  {
    std::lock_guard lk(s.mu);
    gone.swap(s.voices);
    retired.swap(s.retired);
    s.started.clear();  // names stay: the manifest registers them once
    s.initialized = false;
  }
  std::lock_guard lk(s.cache_mu);
  s.cache.clear();
}

void register_name(const std::string& name, const std::string& asset_path) {
  State& s = st();
  std::lock_guard lk(s.mu);
  s.names[name] = asset_path;
}

bool asset_exists(const std::string& name_or_path) { return resolve_key(st(), name_or_path).has_value(); }

// Returns 0 if the mixer isn't running, the asset can't be resolved or decoded, or no place is
// free. The lock is let go during loading, so a slow file doesn't hold up the device thread.
SoundHandle play(const std::string& name_or_path, bool loop, int priority) {
  State& s = st();
  int rate;
  {
    std::lock_guard lk(s.mu);
    if (!s.initialized) return 0;
    rate = s.rate;
  }
  auto key = resolve_key(s, name_or_path);
  if (!key) return 0;
  auto clip = load_clip(s, *key, rate);
  if (!clip) return 0;
  auto v = std::make_unique<Voice>();
  v->key = *key;
  v->clip = std::move(clip);
  v->loop = loop;
  v->priority = priority;
  return start_voice(s, std::move(v), name_or_path);
}

// Opens a decoder of its own for each call and caches nothing; samples are decoded during mixing.
// Suits long sounds, where play would hold the whole decoded file in memory.
SoundHandle play_stream(const std::string& asset_path, bool loop, int priority) {
  State& s = st();
  int rate;
  {
    std::lock_guard lk(s.mu);
    if (!s.initialized) return 0;
    rate = s.rate;
  }
  auto key = resolve_key(s, asset_path);
  if (!key) return 0;
  auto dec = detail::open_decoder(detail::open_file_source(*key));
  if (!dec) return 0;
  auto v = std::make_unique<Voice>();
  v->key = *key;
  v->stream = std::make_unique<Stream>(std::make_unique<Resampler>(std::move(dec), rate));
  v->loop = loop;
  v->priority = priority;
  return start_voice(s, std::move(v), asset_path);
}

void stop(SoundHandle h) {
  State& s = st();
  // Declared before the lock, so the voice, and any file it holds open, is released after
  // unlocking. The other stop functions do the same.
  std::vector<std::unique_ptr<Voice>> gone;
  std::lock_guard lk(s.mu);
  gone = take_out_locked(s, [h](const Voice& v) { return v.handle == h; });
}

void stop_asset(const std::string& name_or_path) {
  State& s = st();
  auto key = resolve_key(s, name_or_path);
  if (!key) return;
  std::vector<std::unique_ptr<Voice>> gone;
  std::lock_guard lk(s.mu);
  gone = take_out_locked(s, [&](const Voice& v) { return v.key == *key; });
}

void stop_all() {
  State& s = st();
  std::vector<std::unique_ptr<Voice>> gone;
  std::lock_guard lk(s.mu);
  gone.swap(s.voices);
}

void pause(SoundHandle h) {
  State& s = st();
  std::lock_guard lk(s.mu);
  if (Voice* v = find_locked(s, h)) v->paused = true;
}

void resume(SoundHandle h) {
  State& s = st();
  std::lock_guard lk(s.mu);
  if (Voice* v = find_locked(s, h)) v->paused = false;
}

void pause_all() {
  State& s = st();
  std::lock_guard lk(s.mu);
  for (auto& v : s.voices) v->paused = true;
}

void resume_all() {
  State& s = st();
  std::lock_guard lk(s.mu);
  for (auto& v : s.voices) v->paused = false;
}

void resume_asset(const std::string& name_or_path) {
  State& s = st();
  auto key = resolve_key(s, name_or_path);
  if (!key) return;
  std::lock_guard lk(s.mu);
  for (auto& v : s.voices)
    if (v->key == *key) v->paused = false;
}

bool is_playing(SoundHandle h) {
  State& s = st();
  std::lock_guard lk(s.mu);
  return find_locked(s, h) != nullptr;
}

// Voices that are paused count as playing; finished ones have already left the list.
bool asset_playing(const std::string& name_or_path) {
  State& s = st();
  auto key = resolve_key(s, name_or_path);
  if (!key) return false;
  std::lock_guard lk(s.mu);
  for (auto& v : s.voices)
    if (v->key == *key) return true;
  return false;
}

// Starts a fade from the current gain, even in the middle of another fade. At 48000 Hz, 500 ms
// make 24000 frames, so going from 1.0 to 0.25 steps by -0.00003125. A voice faded to 0 keeps
// playing silently until it ends or is stopped.
void set_gain(SoundHandle h, double gain, int ms) {
  State& s = st();
  gain = std::clamp(gain, 0.0, 1.0);
  std::lock_guard lk(s.mu);
  Voice* v = find_locked(s, h);
  if (!v) return;
  v->target = gain;
  int64_t samples = ms > 0 ? int64_t(ms) * s.rate / 1000 : 0;
  if (samples <= 0) {
    v->gain = gain;
    v->fade_left = 0;
    v->step = 0;
  } else {
    v->fade_left = samples;
    v->step = (gain - v->gain) / double(samples);
  }
}

// The value at this moment of a fade, without the master gain; 0 for a voice that is gone.
double get_gain(SoundHandle h) {
  State& s = st();
  std::lock_guard lk(s.mu);
  Voice* v = find_locked(s, h);
  return v ? v->gain : 0.0;
}

void set_master_gain(double gain) {
  State& s = st();
  std::lock_guard lk(s.mu);
  s.master = std::clamp(gain, 0.0, 1.0);
}

// Seconds into the current pass, so it falls back when a loop restarts. The cursor counts frames
// at the mixer rate: 24000 at 48000 Hz give 0.5.
double position(SoundHandle h) {
  State& s = st();
  std::lock_guard lk(s.mu);
  Voice* v = find_locked(s, h);
  if (!v || !v->mixed) return 0.0;
  return double(v->pass_cursor()) / double(s.rate);
}

size_t decoded_clip_bytes() {
  State& s = st();
  std::lock_guard lk(s.cache_mu);
  return s.cache.bytes();
}

void set_decoded_clip_limit(size_t bytes) {
  State& s = st();
  std::lock_guard lk(s.cache_mu);
  s.cache.set_limit(bytes);
}

double length_seconds(const std::string& name_or_path) {
  State& s = st();
  auto key = resolve_key(s, name_or_path);
  if (!key) return 0.0;
  {
    std::lock_guard lk(s.cache_mu);
    if (auto kept = s.cache.find(*key)) return kept->seconds;
  }
  // Not decoded yet: the header tells the length without decoding.
  auto dec = detail::open_decoder(detail::open_file_source(*key));
  return dec ? double(dec->total_frames()) / dec->rate() : 0.0;
}

// Headless, this mixes one game frame of sound and so moves all voices on; with a device the
// callback does that, and this call only frees finished voices. It has to be called regularly in
// both modes, or retired voices pile up.
void advance_frame() {
  State& s = st();
  std::vector<std::unique_ptr<Voice>> retired;
  std::lock_guard lk(s.mu);
  if (!s.initialized) return;
  if (s.headless) {
    int frames = s.rate / kFps;
    mix_locked(s, s.scratch.data(), frames);
    float peak = 0;
    for (int i = 0; i < frames * 2; ++i) peak = std::max(peak, std::fabs(s.scratch[i]));
    s.peak = peak;
  }
  // Comes after the mix, so voices that ended in this very frame are freed too, once the lock is
  // released.
  retired.swap(s.retired);
}

// The list is swapped out first and fn runs without the lock, so it may call play itself; sounds
// started there wait for the next call. With a null fn the list is just discarded.
void take_started(void (*fn)(const Started&, void*), void* user) {
  State& s = st();
  std::vector<Started> list;
  {
    std::lock_guard lk(s.mu);
    list.swap(s.started);
  }
  if (fn)
    for (const auto& e : list) fn(e, user);
}

double peak_last_frame() {
  State& s = st();
  std::lock_guard lk(s.mu);
  return s.headless ? s.peak : 0.0;
}

int open_streams() { return g_open_streams.load(); }

}  // namespace eng::audio
