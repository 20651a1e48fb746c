/*
 * Turns Ogg Vorbis or WAV bytes into stereo float frames and resamples them to a wanted rate.
 * open_decoder reads the first four bytes, seeks back, and hands the source to the decoder that
 * fits; its open() must succeed before it is returned, so rate and length are known from then on.
 * Resampler owns that decoder, pulls frames through fill_to into a sliding buffer, and lets
 * produce interpolate between neighbours. Ownership runs in one chain, from resampler to decoder
 * to byte source. No locks are taken here, so callers must keep an instance to one thread at a
 * time.
 */
#include "decode.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace eng::audio::detail {

// ---- byte sources -------------------------------------------------------------

namespace {

// Owns the open FILE and closes it on destruction, so the pointer passed in must not be null.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(FILE* f) : f_(f) {}
  ~FileSource() override { std::fclose(f_); }
  size_t read(void* dst, size_t n) override { return std::fread(dst, 1, n, f_); }
  bool seek(int64_t off, int whence) override { return fseeko(f_, static_cast<off_t>(off), whence) == 0; }
  int64_t tell() const override { return static_cast<int64_t>(ftello(f_)); }

 private:
  FILE* f_;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string b) : bytes_(std::move(b)) {}
  size_t read(void* dst, size_t n) override {
    size_t left = bytes_.size() - pos_;
    // With 10 bytes held and pos_ at 8, a request for 4 copies 2 and returns 2; the next read
    // returns 0.
    n = std::min(n, left);
    std::memcpy(dst, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }
  bool seek(int64_t off, int whence) override {
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(pos_)
                                                               : static_cast<int64_t>(bytes_.size());
    int64_t p = base + off;
    // Standing exactly at the end is allowed, and a refused seek leaves pos_ alone. This bound
    // also keeps the subtraction in read from wrapping below zero.
    if (p < 0 || p > static_cast<int64_t>(bytes_.size())) return false;
    pos_ = static_cast<size_t>(p);
    return true;
  }
  int64_t tell() const override { return static_cast<int64_t>(pos_); }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> open_file_source(const std::filesystem::path& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  return std::make_unique<FileSource>(f);
}

std::unique_ptr<ByteSource> memory_source(std::string bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}

// ---- Ogg Vorbis -------------------------------------------------------------

namespace {

size_t ogg_read(void* ptr, size_t size, size_t n, void* src) {
  if (size == 0) return 0;
  return static_cast<ByteSource*>(src)->read(ptr, size * n) / size;
}
int ogg_seek(void* src, ogg_int64_t off, int whence) {
  return static_cast<ByteSource*>(src)->seek(off, whence) ? 0 : -1;
}
long ogg_tell(void* src) { return static_cast<long>(static_cast<ByteSource*>(src)->tell()); }

class OggDecoder final : public Decoder {
 public:
  explicit OggDecoder(std::unique_ptr<ByteSource> src) : src_(std::move(src)) {}
  // Runs before src_ is destroyed, so ov_clear still has a live source behind vf_.
  ~OggDecoder() override {
    if (open_) ov_clear(&vf_);
  }

  bool open() {
    // The close callback is null because src_ keeps ownership of the bytes.
    ov_callbacks cb{ogg_read, ogg_seek, nullptr, ogg_tell};
    if (ov_open_callbacks(src_.get(), &vf_, nullptr, 0, cb) != 0) return false;
    // Set before the checks below, so that a later return of false still gets vf_ cleared by the
    // destructor.
    open_ = true;
    vorbis_info* info = ov_info(&vf_, -1);
    if (!info || info->rate <= 0 || info->channels <= 0) return false;
    rate_ = static_cast<int>(info->rate);
    channels_ = info->channels;
    ogg_int64_t total = ov_pcm_total(&vf_, -1);
    if (total < 0) return false;
    total_ = total;
    return true;
  }

  int read(float* dst, int max_frames) override {
    int done = 0;
    // The library often hands back fewer frames than asked for, so the loop goes on until dst is
    // full or the stream ends.
    while (done < max_frames) {
      float** pcm = nullptr;
      int section = 0;
      long n = ov_read_float(&vf_, &pcm, max_frames - done, &section);
      // OV_HOLE is negative, so it has to be tested before the check that ends the loop.
      if (n == OV_HOLE) continue;  // a gap in the data: go on with what follows
      if (n <= 0) break;
      int ch = channels_;
      // Vorbis orders three channels or more as L, C, R, ...: take L and R.
      int right = ch == 1 ? 0 : ch == 2 ? 1 : 2;
      for (long i = 0; i < n; ++i) {
        dst[2 * (done + i)] = pcm[0][i];
        dst[2 * (done + i) + 1] = pcm[right][i];
      }
      done += static_cast<int>(n);
    }
    return done;
  }

  bool rewind() override { return ov_pcm_seek(&vf_, 0) == 0; }

 private:
  std::unique_ptr<ByteSource> src_;
  OggVorbis_File vf_{};
  bool open_ = false;
  int channels_ = 0;
};

// ---- WAV --------------------------------------------------------------------

uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

class WavDecoder final : public Decoder {
 public:
  explicit WavDecoder(std::unique_ptr<ByteSource> src) : src_(std::move(src)) {}

  // Walks the chunks in file order and stops at the first sample of the data chunk. The fmt chunk
  // has to come before it, since the frame size depends on the format; unknown chunks are skipped.
  bool open() {
    unsigned char hdr[12];
    if (src_->read(hdr, 12) != 12 || std::memcmp(hdr, "RIFF", 4) != 0 || std::memcmp(hdr + 8, "WAVE", 4) != 0)
      return false;
    bool have_fmt = false;
    for (;;) {
      unsigned char ch[8];
      if (src_->read(ch, 8) != 8) return false;
      uint32_t size = le32(ch + 4);
      if (std::memcmp(ch, "fmt ", 4) == 0) {
        if (size < 16) return false;
        unsigned char f[16];
        if (src_->read(f, 16) != 16) return false;
        format_ = le16(f);
        channels_ = le16(f + 2);
        rate_ = static_cast<int>(le32(f + 4));
        bits_ = le16(f + 14);
        if (format_ == 0xFFFE && size >= 26) {  // extensible: the sub-format decides
          unsigned char ext[10];
          if (src_->read(ext, 10) != 10) return false;
          format_ = le16(ext + 8);
          // Keeps the skip below right: a 40-byte chunk has had 26 bytes read, and 30 - 16 leaves
          // the other 14.
          size -= 10;
        }
        // Chunks are padded to an even length, so an odd size skips one byte more.
        if (!src_->seek(size - 16 + (size & 1), SEEK_CUR)) return false;
        have_fmt = true;
      } else if (std::memcmp(ch, "data", 4) == 0) {
        if (!have_fmt) return false;
        bool ok = (format_ == 1 && (bits_ == 16 || bits_ == 8)) || (format_ == 3 && bits_ == 32);
        if (!ok || channels_ <= 0 || rate_ <= 0) return false;
        frame_bytes_ = channels_ * (bits_ / 8);
        data_start_ = src_->tell();
        // A header that claims more than the file holds (a cut-off file)
        // plays what is there.
        int64_t here = data_start_;
        src_->seek(0, SEEK_END);
        int64_t avail = src_->tell() - here;
        src_->seek(here, SEEK_SET);
        int64_t bytes = std::min<int64_t>(size, avail);
        // A trailing part of a frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes a frame,
        // give 2 frames.
        total_ = bytes / frame_bytes_;
        left_ = total_;
        return true;
      } else {
        if (!src_->seek(int64_t(size) + (size & 1), SEEK_CUR)) return false;
      }
    }
  }

  int read(float* dst, int max_frames) override {
    // left_ ends the read with the sample data, so chunks stored after it aren't played as sound.
    int want = static_cast<int>(std::min<int64_t>(max_frames, left_));
    if (want <= 0) return 0;
    raw_.resize(size_t(want) * frame_bytes_);
    int got = static_cast<int>(src_->read(raw_.data(), raw_.size()) / frame_bytes_);
    int right = channels_ > 1 ? 1 : 0;
    int bps = bits_ / 8;
    for (int i = 0; i < got; ++i) {
      const unsigned char* fr = raw_.data() + size_t(i) * frame_bytes_;
      dst[2 * i] = sample(fr);
      dst[2 * i + 1] = sample(fr + right * bps);
    }
    left_ -= got;
    return got;
  }

  bool rewind() override {
    left_ = total_;
    return src_->seek(data_start_, SEEK_SET);
  }

 private:
  // Scales integers to -1..1: 16-bit 16384 gives 0.5, and 8-bit samples are unsigned around 128,
  // so 192 gives 0.5 too. Anything else is 32-bit float, as open() lets no other format through.
  float sample(const unsigned char* p) const {
    if (bits_ == 16) return static_cast<int16_t>(le16(p)) / 32768.0f;
    if (bits_ == 8) return (int(p[0]) - 128) / 128.0f;
    uint32_t u = le32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }

  std::unique_ptr<ByteSource> src_;
  int format_ = 0, channels_ = 0, bits_ = 0, frame_bytes_ = 0;
  int64_t data_start_ = 0, left_ = 0;
  std::vector<unsigned char> raw_;
};

}  // namespace

std::unique_ptr<Decoder> open_decoder(std::unique_ptr<ByteSource> src) {
  if (!src) return nullptr;
  char magic[4] = {};
  size_t n = src->read(magic, 4);
  // Both decoders parse from the first byte, so the probe has to be undone before the source is
  // handed on.
  if (!src->seek(0, SEEK_SET) || n != 4) return nullptr;
  if (std::memcmp(magic, "OggS", 4) == 0) {
    auto d = std::make_unique<OggDecoder>(std::move(src));
    if (d->open()) return d;
  } else if (std::memcmp(magic, "RIFF", 4) == 0) {
    auto d = std::make_unique<WavDecoder>(std::move(src));
    if (d->open()) return d;
  }
  return nullptr;
}

// ---- resampling ---------------------------------------------------------------

int64_t resampled_length(int64_t src_frames, int src_rate, int dst_rate) {
  if (src_frames <= 0 || src_rate <= 0 || dst_rate <= 0) return 0;
  // Rounds up to cover the tail: 100 frames from 44100 to 48000 make 108.8, hence 109. The last
  // one, output 108, sits at source position 99.225, still inside.
  return (src_frames * dst_rate + src_rate - 1) / src_rate;
}

namespace {
constexpr int kChunk = 4096;  // source frames decoded at a time
}

// The later initialisers read through dec_, so it must be non-null, already opened, and declared
// ahead of them in the class.
Resampler::Resampler(std::unique_ptr<Decoder> dec, int dst_rate)
    : dec_(std::move(dec)),
      src_rate_(dec_->rate()),
      dst_rate_(dst_rate),
      src_total_(dec_->total_frames()),
      total_out_(resampled_length(src_total_, src_rate_, dst_rate)) {}

// Makes source frame src_index available in buf_, or returns false if the decoder ends before it.
// Requests must not run backwards within a pass, as dropped frames can't be fetched again.
bool Resampler::fill_to(int64_t src_index) {
  // Drop what lies behind once it grows large.
  int64_t keep_from = src_index - 1;
  int64_t drop = keep_from - buf_start_;
  if (drop > kChunk) {
    buf_.erase(buf_.begin(), buf_.begin() + drop * 2);
    buf_start_ += drop;
  }
  while (buf_start_ + int64_t(buf_.size() / 2) <= src_index) {
    if (eof_) return false;
    size_t old = buf_.size();
    buf_.resize(old + kChunk * 2);
    int got = dec_->read(buf_.data() + old, kChunk);
    // Trims to what was really decoded, so the buffer size stays a true frame count. A short read
    // isn't the end; only 0 is.
    buf_.resize(old + size_t(got) * 2);
    if (got == 0) eof_ = true;
  }
  return true;
}

int Resampler::produce(float* dst, int frames) {
  int n = 0;
  for (; n < frames && out_i_ < total_out_; ++n, ++out_i_) {
    int64_t pos = out_i_ * src_rate_;
    // Output 3 from 44100 to 48000: 132300 / 48000 gives frame 2 with remainder 36300, so the
    // result lies 0.756 of the way to frame 3.
    int64_t i0 = pos / dst_rate_;
    int64_t rem = pos % dst_rate_;
    // The final source frame has no successor and is blended with itself.
    int64_t i1 = std::min(i0 + 1, src_total_ - 1);
    float l = 0, r = 0;
    if (fill_to(rem ? i1 : i0)) {
      const float* a = &buf_[size_t(i0 - buf_start_) * 2];
      l = a[0];
      r = a[1];
      if (rem) {
        const float* b = &buf_[size_t(i1 - buf_start_) * 2];
        float t = float(rem) / float(dst_rate_);
        l += (b[0] - l) * t;
        r += (b[1] - r) * t;
      }
    } else if (buf_start_ <= i0 && i0 < buf_start_ + int64_t(buf_.size() / 2)) {
      // The file ran short of its stated length: hold the last sample.
      l = buf_[size_t(i0 - buf_start_) * 2];
      r = buf_[size_t(i0 - buf_start_) * 2 + 1];
    }
    dst[2 * n] = l;
    dst[2 * n + 1] = r;
  }
  return n;
}

bool Resampler::restart() {
  out_i_ = 0;
  buf_.clear();
  buf_start_ = 0;
  eof_ = false;
  return dec_->rewind();
}

}  // namespace eng::audio::detail
