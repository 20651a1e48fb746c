// Placeholder sounds: tones, chirps, noise bursts and loopable tunes, and
// the OGG Vorbis writer every sound (speech included) goes through.
#include "assetgen.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Pentatonic steps in semitones, so any random run of notes sounds friendly.
constexpr int kScale[] = {0, 2, 4, 7, 9, 12, 14, 16};

double semis(double base, int s) { return base * std::pow(2.0, s / 12.0); }

void tone(std::vector<float>& out, size_t start, size_t len, double f0, double f1, double amp) {
  double phase = 0;
  for (size_t i = 0; i < len && start + i < out.size(); ++i) {
    double t = static_cast<double>(i) / len;
    double f = f0 + (f1 - f0) * t;
    phase += 2 * kPi * f / kSampleRate;
    // Quick attack, smooth fall to exactly zero at the end of the note.
    double env = std::min(1.0, i / (0.004 * kSampleRate)) * std::pow(1.0 - t, 1.5);
    double v = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
    out[start + i] += static_cast<float>(amp * env * v / 1.42);
  }
}

}  // namespace

std::vector<float> synthesize(const SoundDef& s) {
  const size_t n = static_cast<size_t>(std::llround(s.seconds * kSampleRate));
  std::vector<float> out(n, 0.0f);
  std::mt19937 rng(s.seed);
  switch (s.kind) {
    case SoundKind::Tone:
      tone(out, 0, n, s.pitch, s.pitch, s.volume);
      break;
    case SoundKind::Chirp:
      tone(out, 0, n, s.pitch, s.pitch_end, s.volume);
      break;
    case SoundKind::Noise: {
      // White noise through a one-pole low-pass whose corner is the pitch.
      std::uniform_real_distribution<double> u(-1, 1);
      double a = 1 - std::exp(-2 * kPi * s.pitch / kSampleRate), y = 0;
      for (size_t i = 0; i < n; ++i) {
        y += a * (u(rng) - y);
        double t = static_cast<double>(i) / n;
        double env = std::min(1.0, i / (0.003 * kSampleRate)) * (1 - t) * (1 - t);
        out[i] = static_cast<float>(s.volume * env * y * 1.8);
      }
      break;
    }
    case SoundKind::Music: {
      // A tune on a grid of notes: every note dies away inside its own cell,
      // so the end meets the start and the track loops without a click.
      size_t beats = std::max<size_t>(4, static_cast<size_t>(std::llround(s.seconds / 0.25)));
      double cell = static_cast<double>(n) / beats;
      std::uniform_int_distribution<int> step(0, 7), rest(0, 5);
      for (size_t b = 0; b < beats; ++b) {
        size_t start = static_cast<size_t>(std::llround(b * cell));
        size_t len = static_cast<size_t>(std::llround((b + 1) * cell)) - start;
        double f = semis(s.pitch * 2, kScale[step(rng)]);
        if (rest(rng) != 0) tone(out, start, len, f, f, s.volume * 0.55);
        if (b % 4 == 0) {
          size_t blen = static_cast<size_t>(std::llround(std::min<double>(beats, b + 4) * cell)) - start;
          int root = (b / 4) % 2 ? 7 : 0;
          tone(out, start, blen, semis(s.pitch / 2, root), semis(s.pitch / 2, root), s.volume * 0.45);
        }
      }
      break;
    }
    case SoundKind::Speech:
      throw std::runtime_error("speech is made by speak()");
  }
  for (float& v : out) v = std::clamp(v, -1.0f, 1.0f);
  return out;
}

void write_ogg(const std::vector<float>& samples, int rate, const fs::path& file) {
  fs::create_directories(file.parent_path());
  fs::path tmp = file;
  tmp += ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + tmp.string());

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 1, rate, 0.3f) != 0) {
    std::fclose(f);
    vorbis_info_clear(&vi);
    throw std::runtime_error("vorbis encoder refused the settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "assetgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, kOggSerial);

  ogg_page og;
  ogg_packet op;
  auto write_page = [&] {
    std::fwrite(og.header, 1, og.header_len, f);
    std::fwrite(og.body, 1, og.body_len, f);
  };
  {
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    while (ogg_stream_flush(&os, &og)) write_page();
  }
  const size_t chunk = 4096;
  for (size_t pos = 0;;) {
    size_t len = std::min(chunk, samples.size() - pos);
    if (len > 0) {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(len));
      std::copy(samples.begin() + pos, samples.begin() + pos + len, buf[0]);
      vorbis_analysis_wrote(&vd, static_cast<int>(len));
      pos += len;
    } else {
      vorbis_analysis_wrote(&vd, 0);  // end of stream
    }
    bool eos = false;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          write_page();
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (len == 0) {
      while (!eos && ogg_stream_flush(&os, &og)) {
        write_page();
        if (ogg_page_eos(&og)) eos = true;
      }
      break;
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  bool ok = std::fclose(f) == 0;
  if (!ok) throw std::runtime_error("cannot finish " + tmp.string());
  fs::rename(tmp, file);
}

void write_sound(const SoundDef& def, const fs::path& file, const std::string& speech) {
  write_ogg(def.kind == SoundKind::Speech ? speak(def, speech) : synthesize(def), kSampleRate, file);
}

}  // namespace assetgen
