/*
 * Makes sound test input in memory and decodes encoded files for comparison. The signal maker
 * yields stereo samples, the encoder turns samples into a byte string, and the decoder takes a
 * path, so the bytes have to be stored in a file between the two. Vorbis is lossy: decoded samples
 * come close to those encoded but need not equal them. The functions share no state, and both
 * codec functions return an empty result when their set-up fails.
 */
#include "tests/support/SoundFixture.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace testsupport {

std::vector<std::int16_t> MakeTestSignal(int frames, int seed) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(frames) * 2);
  std::uint32_t rng = 12345u + static_cast<std::uint32_t>(seed) * 7919u;
  double phase = 0.0;
  for (int i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / 44100.0;
    double f = 220.0 + 300.0 * seed + 400.0 * t;  // rising
    // Adding up the phase step by step keeps the wave continuous while f changes; with seed 0 the
    // pitch climbs from 220 Hz to 620 Hz after one second.
    phase += 2.0 * M_PI * f / 44100.0;
    rng = rng * 1664525u + 1013904223u;
    double noise = (static_cast<double>(rng >> 16) / 65536.0 - 0.5) * 0.1;
    double l = 0.5 * std::sin(phase) + noise;
    double r = 0.4 * std::sin(phase * 1.5) - noise;
    // The peak is 0.5 + 0.05 of noise, so about 11000 after scaling, well inside 16 bits.
    s[2 * i] = static_cast<std::int16_t>(l * 20000.0);
    s[2 * i + 1] = static_cast<std::int16_t>(r * 20000.0);
  }
  return s;
}

std::string EncodeOgg(const std::vector<std::int16_t>& samples, int channels, int rate) {
  std::string out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet h, hc, hcode;
  vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
  ogg_stream_packetin(&os, &h);
  ogg_stream_packetin(&os, &hc);
  ogg_stream_packetin(&os, &hcode);
  ogg_page og;
  auto put = [&](const ogg_page& p) {
    out.append(reinterpret_cast<const char*>(p.header), static_cast<std::size_t>(p.header_len));
    out.append(reinterpret_cast<const char*>(p.body), static_cast<std::size_t>(p.body_len));
  };
  while (ogg_stream_flush(&os, &og) != 0) put(og);

  const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
  std::size_t done = 0;
  bool eos = false;
  while (!eos) {
    // 2500 frames go in as 1024, 1024 and 452; the next round has n == 0, which tells the encoder
    // that the stream ends and lets the last page carry the end mark this loop waits for.
    std::size_t n = frames - done < 1024 ? frames - done : 1024;
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buf[c][i] = samples[(done + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] / 32768.0f;
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          put(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::vector<std::int16_t> DecodeOggFile(const std::string& path) {
  std::vector<std::int16_t> pcm;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return pcm;
  char buf[4096];
  int section = 0;
  for (;;) {
    // Asks for little-endian, 2-byte, signed samples. Zero means the end and a negative value an
    // error; either stops the loop and keeps what was decoded so far.
    long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section);
    if (n <= 0) break;
    // The low byte must be widened unsigned: 0x80 0x01 gives 0x0180, while a sign-extended 0x80
    // would overwrite the high byte.
    for (long i = 0; i + 1 < n; i += 2)
      pcm.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(buf[i]) |
                                              (static_cast<std::uint8_t>(buf[i + 1]) << 8)));
  }
  ov_clear(&vf);
  return pcm;
}

std::string Utf16File(const std::u16string& text) {
  std::string b = "\xFF\xFE";
  for (char16_t c : text) {
    b.push_back(static_cast<char>(c & 0xFF));
    b.push_back(static_cast<char>(c >> 8));
  }
  return b;
}

}  // namespace testsupport
