// Decoders for the mixer: Ogg Vorbis and PCM WAV, from a file or from memory,
// plus the linear resampler that turns any of them into stereo float frames
// at the mixer rate.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace eng::audio::detail {

// Random-access bytes: a file or a memory block.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t read(void* dst, size_t n) = 0;
  // whence as for fseek; false when the position is out of range.
  virtual bool seek(int64_t off, int whence) = 0;
  virtual int64_t tell() const = 0;
};
std::unique_ptr<ByteSource> open_file_source(const std::filesystem::path& file);
std::unique_ptr<ByteSource> memory_source(std::string bytes);

// Decoded audio at the file's own rate, as interleaved stereo float.
class Decoder {
 public:
  virtual ~Decoder() = default;
  int rate() const { return rate_; }
  // Sample frames in the whole file.
  int64_t total_frames() const { return total_; }
  // Up to `max_frames` stereo frames into dst; 0 at the end (or on an error).
  virtual int read(float* dst, int max_frames) = 0;
  // Back to the first frame.
  virtual bool rewind() = 0;

 protected:
  int rate_ = 0;
  int64_t total_ = 0;
};
// Looks at the first bytes to tell Ogg from WAV; null for anything else or a
// broken header.
std::unique_ptr<Decoder> open_decoder(std::unique_ptr<ByteSource> src);

// Output frames for `src_frames` at `src_rate` resampled to `dst_rate`.
int64_t resampled_length(int64_t src_frames, int src_rate, int dst_rate);

// Pulls a decoder a chunk at a time and yields stereo frames at the mixer
// rate. Output frame i takes source position i * src_rate / dst_rate, worked
// out in integers so every run yields the same samples.
class Resampler {
 public:
  Resampler(std::unique_ptr<Decoder> dec, int dst_rate);
  // Output frames in one pass of the sound.
  int64_t length() const { return total_out_; }
  // Output frames already produced in the current pass.
  int64_t cursor() const { return out_i_; }
  bool at_end() const { return out_i_ >= total_out_; }
  // Produces up to `frames`, stopping at the end of the pass.
  int produce(float* dst, int frames);
  // Starts the next pass from the first frame.
  bool restart();

 private:
  bool fill_to(int64_t src_index);
  std::unique_ptr<Decoder> dec_;
  int src_rate_, dst_rate_;
  int64_t src_total_;
  int64_t total_out_;
  int64_t out_i_ = 0;
  std::vector<float> buf_;  // stereo source frames from buf_start_
  int64_t buf_start_ = 0;
  bool eof_ = false;
};

}  // namespace eng::audio::detail
