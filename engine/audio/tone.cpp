// Sine files for tests and tools: a 16-bit WAV or an Ogg Vorbis of exact
// length.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "engine/audio.h"

namespace eng::audio {

namespace {

// Rounds down to whole frames: 1500 ms at 44100 Hz give 66150, and 1 ms gives 44.
int64_t frames_for(int ms, int rate) { return int64_t(ms) * rate / 1000; }

// Works from the frame index instead of a running phase, so rounding errors don't build up over a
// long file.
float sine_at(int64_t i, double hz, int rate, double amplitude) {
  return float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate));
}

// Writes the low byte first whatever the host's byte order, as WAV requires.
void put16(std::vector<unsigned char>& b, uint32_t v) {
  b.push_back(v & 0xff);
  b.push_back((v >> 8) & 0xff);
}
void put32(std::vector<unsigned char>& b, uint32_t v) {
  put16(b, v & 0xffff);
  put16(b, v >> 16);
}

struct File {
  FILE* f;
  explicit File(const std::filesystem::path& p) : f(std::fopen(p.c_str(), "wb")) {}
  ~File() {
    if (f) std::fclose(f);
  }
  bool write(const void* p, size_t n) { return std::fwrite(p, 1, n, f) == n; }
  // Reports whether the last buffered bytes reached the file, which the destructor can't do.
  // Clearing f keeps the destructor from closing it a second time.
  bool close() {
    bool ok = std::fclose(f) == 0;
    f = nullptr;
    return ok;
  }
};

}  // namespace

bool write_sine_wav(const std::filesystem::path& file, int ms, double hz, int sample_rate, int channels,
                    double amplitude) {
  if (ms < 0 || sample_rate <= 0 || channels < 1 || channels > 2) return false;
  int64_t n = frames_for(ms, sample_rate);
  // Two bytes a sample: 1000 ms of stereo at 8000 Hz make 32000 bytes.
  uint32_t data_bytes = uint32_t(n * channels * 2);
  std::vector<unsigned char> b;
  b.reserve(44 + data_bytes);
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36.
  put32(b, 36 + data_bytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, uint32_t(channels));
  put32(b, uint32_t(sample_rate));
  put32(b, uint32_t(sample_rate * channels * 2));
  put16(b, uint32_t(channels * 2));
  put16(b, 16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put32(b, data_bytes);
  for (int64_t i = 0; i < n; ++i) {
    auto v = int16_t(std::lround(sine_at(i, hz, sample_rate, amplitude) * 32767.0f));
    for (int c = 0; c < channels; ++c) put16(b, uint16_t(v));
  }
  File f(file);
  return f.f && f.write(b.data(), b.size()) && f.close();
}

bool write_sine_ogg(const std::filesystem::path& file, int ms, double hz, int sample_rate, int channels,
                    double amplitude) {
  if (ms < 0 || sample_rate <= 0 || channels < 1 || channels > 2) return false;
  File f(file);
  if (!f.f) return false;

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, sample_rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x5eed);  // fixed serial: the same file every time

  bool ok = true;
  auto write_page = [&](const ogg_page& og) {
    // After one failed write the later ones are skipped, and ok stays false to the end.
    ok = ok && f.write(og.header, size_t(og.header_len)) && f.write(og.body, size_t(og.body_len));
  };

  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  // Flushing forces the three headers out now, so that audio data begins on a new page.
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) write_page(og);

  const int64_t total = frames_for(ms, sample_rate);
  const int kBlock = 1024;
  int64_t i = 0;
  bool eos = false, ended = false;
  while (!eos && ok) {
    if (i < total) {
      // 1500 frames go in as 1024 and then 476; the round after that sends the end marker.
      int n = int(std::min<int64_t>(kBlock, total - i));
      float** buf = vorbis_analysis_buffer(&vd, n);
      for (int k = 0; k < n; ++k) {
        float v = sine_at(i + k, hz, sample_rate, amplitude);
        for (int c = 0; c < channels; ++c) buf[c][k] = v;
      }
      vorbis_analysis_wrote(&vd, n);
      i += n;
    } else if (!ended) {
      vorbis_analysis_wrote(&vd, 0);  // end of data
      // The marker is sent once. The encoder then releases its remaining blocks, and the page
      // flagged as last sets eos; if none comes, the next round breaks out.
      ended = true;
    } else {
      break;  // everything is out
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      // No packet is taken here, since the bitrate manager collects the block and hands out
      // packets below.
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          write_page(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }

  // Freed in reverse order of setup, because the block refers to vd and vd refers to vi.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // After a failed write close is skipped, and the destructor closes the file.
  return ok && f.close();
}

}  // namespace eng::audio
