/*
 * Synthesises the demo game's music and sound effects and writes them as Ogg Vorbis files, with a
 * loop file beside each music track and one list naming all the sounds. A track number seeds a
 * plan (tempo, key, bar count), the plan is composed into notes, the notes are mixed into float
 * samples, and the samples are limited and encoded. Effects skip the composing and are mixed from
 * short sweeps. Nothing is kept between calls except constant wave tables: the plan is recomputed
 * from the track number wherever it is needed, so audio and loop points agree only while planning
 * stays deterministic.
 */
#include "tools/lib/DemoSounds.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Text16.h"
#include "tools/lib/DemoJobs.h"
#include "tools/lib/DemoPictures.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
// Low quality keeps the whole set quick to encode; the tunes are simple.
constexpr float kVorbisQuality = 0.1f;
// The stream runs this far past the loop end: the music thread reads up to
// one read's worth beyond the end before it jumps back.
constexpr unsigned kTailFrames = kRate / 2;

// Stereo float samples, interleaved L, R.
struct Pcm {
  // Holds two floats per frame, so frame i sits at s[2 * i] (left) and s[2 * i + 1] (right).
  // Starts silent because the renderers add into it.
  std::vector<float> s;
  explicit Pcm(std::size_t frames) : s(frames * 2, 0.0f) {}
  std::size_t frames() const { return s.size() / 2; }
};

// Encodes the samples as one Ogg Vorbis stream, 44,100 Hz stereo.
bool EncodeOgg(const Pcm& pcm, int serial, std::vector<unsigned char>& out) {
  // Feeds the samples through the usual libvorbis chain (analysis buffer, block, packet, Ogg page)
  // and appends each finished page to out. The only failure tested along the way is the encoder
  // refusing the rate, channel count or quality.
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, kVorbisQuality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "tamsi make_demo_data");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  ogg_page og;
  ogg_packet op;
  // A page only points into memory owned by the stream state, so its bytes are copied before the
  // next libogg call can reuse them.
  auto put = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  {
    // Vorbis wants its three header packets first and the audio to begin on a fresh page, hence a
    // flush here instead of the pageout used for audio.
    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    while (ogg_stream_flush(&os, &og) != 0) put(og);
  }
  const std::size_t total = pcm.frames();
  std::size_t done = 0;
  bool eos = false;
  while (!eos) {
    const std::size_t n = std::min<std::size_t>(4096, total - done);
    // Writing zero samples tells the encoder that the input has ended; it then hands out its last
    // blocks and marks the final packet as end of stream. An empty Pcm takes this branch on the
    // first pass.
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (std::size_t i = 0; i < n; ++i) {
        buf[0][i] = pcm.s[(done + i) * 2];
        buf[1][i] = pcm.s[(done + i) * 2 + 1];
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      // Packets come from the bitrate manager, not straight from vorbis_analysis, and one block
      // may yield none or several.
      while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          put(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      // Everything is written; whatever the stream still holds ends it.
      while (ogg_stream_flush(&os, &og) != 0) put(og);
      eos = true;
    }
  }
  // Torn down in reverse order of set-up: the block refers to the DSP state, which refers to vi,
  // so vi goes last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return !out.empty();
}

// ---------------------------------------------------------------------------
// Instruments: one note rendered into a buffer, optionally wrapping around
// (the loop section is rendered circularly so its end meets its start).

enum class Voice { Lead, Bell, Bass, Pad, Pluck, Kick, Snare, Hat };

// One event for RenderNote. start counts from the beginning of the buffer it is mixed into, so
// intro and loop notes have separate time origins.
struct Note {
  double start;  // seconds
  double len;    // seconds
  // In Hz. Kick, Snare and Hat use fixed pitches or noise and ignore it.
  double freq;
  Voice voice;
  float vol;
  float pan;  // -1 left .. 1 right
};

// Equal temperament around note 69 = 440 Hz; note 57 is 12 semitones lower and gives 220 Hz.
double MidiFreq(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// One cycle of a waveform, sampled for table look-up (the synthesis runs
// for every note of 64 tracks, so it avoids calling sin per sample).
struct Wave {
  static constexpr int kSize = 2048;
  // The extra last entry repeats entry 0 (i % kSize wraps), so At can read t[i + 1] for the
  // highest index, 2047, without a test. The generator f receives the angle in radians and the
  // same position as a 0..1 fraction.
  std::array<float, kSize + 1> t{};
  template <class F>
  explicit Wave(F f) {
    for (int i = 0; i <= kSize; ++i) t[i] = static_cast<float>(f(2.0 * kPi * (i % kSize) / kSize, (i % kSize) / double(kSize)));
  }
  // phase in cycles, 0 <= phase < 1
  float At(double phase) const {
    // Linear interpolation between neighbours: phase 0.25 gives x = 512 and returns t[512]
    // exactly. A phase of 1 would read past the table.
    const double x = phase * kSize;
    const int i = static_cast<int>(x);
    const float f = static_cast<float>(x - i);
    return t[i] + (t[i + 1] - t[i]) * f;
  }
};

const Wave& SineWave() {
  static const Wave w([](double p, double) { return std::sin(p); });
  return w;
}
// The tables are function-local statics, built on first use and initialised only once even if
// several threads arrive together. Voices without a table of their own get the plain sine.
const Wave& VoiceWave(Voice v) {
  static const Wave lead([](double p, double) {
    return 0.6 * (std::sin(p) + 0.35 * std::sin(2 * p) + 0.2 * std::sin(3 * p) + 0.1 * std::sin(5 * p));
  });
  // A triangle (1 at c = 0, -1 at c = 0.5) with some sine added for a stronger fundamental.
  static const Wave bass([](double p, double c) { return 0.8 * (2.0 * std::fabs(2.0 * c - 1.0) - 1.0) + 0.3 * std::sin(p); });
  static const Wave pad([](double p, double) { return 0.5 * (std::sin(p) + 0.25 * std::sin(2 * p)); });
  static const Wave pluck([](double p, double) { return std::sin(p) + 0.5 * std::sin(2 * p) + 0.3 * std::sin(3 * p); });
  switch (v) {
    case Voice::Lead: return lead;
    case Voice::Bass: return bass;
    case Voice::Pad: return pad;
    case Voice::Pluck: return pluck;
    default: return SineWave();
  }
}

// A phase accumulator in cycles.
struct Osc {
  // step is cycles per sample and may be changed while running, as the kick does. Next advances
  // before it returns, and the floor keeps the phase in the 0..1 range Wave::At needs.
  double phase = 0.0, step;
  explicit Osc(double freq) : step(freq / kRate) {}
  double Next() {
    phase += step;
    phase -= std::floor(phase);
    return phase;
  }
};

// An exponential decay advanced one sample at a time.
struct Decay {
  // After one second value has fallen to e^-perSecond, so a rate of 3 leaves about 5 percent. Each
  // Next is one sample; calling it twice per sample would double the decay.
  double value = 1.0, factor;
  explicit Decay(double perSecond) : factor(std::exp(-perSecond / kRate)) {}
  double Next() { return value *= factor; }
};

// Adds one note to what out already holds. With wrap, samples past the end continue at the front:
// in a 100-frame buffer, a note starting at frame 95 puts its sample 7 at frame 2. Without wrap
// the note is cut at the end.
void RenderNote(const Note& n, float* out, std::size_t frames, bool wrap, std::uint32_t seed) {
  const double release = n.voice == Voice::Pad ? 0.35 : 0.08;
  const double attack = n.voice == Voice::Pad ? 0.12 : 0.005;
  const std::size_t start = static_cast<std::size_t>(n.start * kRate);
  // The release is added after the held length, so a note sounds longer than n.len; pads ring on
  // for 0.35 s.
  const std::size_t count = static_cast<std::size_t>((n.len + release) * kRate);
  const std::size_t held = static_cast<std::size_t>(n.len * kRate);
  // Equal-power panning: the squares of both gains add up to vol squared, so loudness stays even
  // across the stereo field. Centre gives about 0.707 of vol on each side.
  const float gl = n.vol * static_cast<float>(std::sqrt(0.5 * (1.0 - n.pan)));
  const float gr = n.vol * static_cast<float>(std::sqrt(0.5 * (1.0 + n.pan)));
  const Wave& wave = VoiceWave(n.voice);
  const Wave& sine = SineWave();
  // A small generator relying on unsigned wrap-around. The seed differs per note, so repeated drum
  // hits do not share identical noise.
  std::uint32_t noise = seed * 2654435761u + 12345u;
  double lp = 0.0;
  Osc osc(n.freq), chorus(n.freq * 1.003), part2(n.freq * 2.76), part3(n.freq * 5.4), wobble(5.5);
  Osc kick(45.0), snareTone(190.0);
  Decay slow(3.0), fast(6.0), faster(9.0), body(2.2), bassDecay(4.0), pluck(5.0), kickSweep(30.0), kickBody(9.0),
      snare(18.0), hat(60.0);
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t at = start + i;
    if (at >= frames) {
      if (!wrap) break;
      at %= frames;
    }
    // Linear rise over the attack, full level while held, then a linear fall to zero over the
    // release. The voices below multiply their own decays on top.
    double env = i < held ? std::min(1.0, i / (attack * kRate)) : std::max(0.0, 1.0 - (i - held) / (release * kRate));
    double v = 0.0;
    noise = noise * 1664525u + 1013904223u;
    // The top 24 bits scaled to -1 up to just under 1.
    const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    switch (n.voice) {
      case Voice::Lead:
        // The wobble changes volume by 4 percent at 5.5 Hz; the pitch stays steady.
        v = wave.At(osc.Next()) * (1.0 + 0.04 * sine.At(wobble.Next()));
        env *= 0.75 + 0.25 * slow.Next();
        break;
      case Voice::Bell:
        // The overtones at 2.76 and 5.4 times the pitch are not harmonics, which gives the
        // metallic sound, and they die faster than the fundamental.
        v = sine.At(osc.Next()) + 0.5 * sine.At(part2.Next()) * fast.Next() + 0.25 * sine.At(part3.Next()) * faster.Next();
        env *= body.Next();
        break;
      case Voice::Bass:
        v = wave.At(osc.Next());
        env *= 0.7 + 0.3 * bassDecay.Next();
        break;
      case Voice::Pad:
        // The second oscillator runs 0.3 percent sharp, so the two drift in and out of step; at
        // 220 Hz that is about 0.66 beats per second.
        v = 0.7 * (wave.At(osc.Next()) + wave.At(chorus.Next()));
        break;
      case Voice::Pluck:
        v = wave.At(osc.Next()) * pluck.Next();
        break;
      case Voice::Kick:
        // The pitch falls from 155 Hz to 45 Hz.
        kick.step = (45.0 + 110.0 * kickSweep.Next()) / kRate;
        v = sine.At(kick.Next()) * kickBody.Next();
        break;
      case Voice::Snare:
        lp += 0.5 * (white - lp);
        v = (0.7 * lp + 0.3 * sine.At(snareTone.Next())) * snare.Next();
        break;
      case Voice::Hat: {
        // Subtracting the running low-pass from the noise leaves only the high part, a simple
        // high-pass.
        const double hp = white - lp;
        lp += 0.3 * (white - lp);
        v = 0.5 * hp * hat.Next();
        break;
      }
    }
    const float s = static_cast<float>(v * env);
    out[at * 2] += s * gl;
    out[at * 2 + 1] += s * gr;
  }
}

// ---------------------------------------------------------------------------
// Music: a short intro bar, then a loop of 4 or 8 bars over a four-chord
// progression, with melody, bass, chords and (for the lively styles) drums.

enum class Mood { Bright, Gentle, Battle, Dark, Solemn };

// Everything about a track that both its notes and its loop points depend on. beatFrames is a
// whole number of frames, so bars and loop points fall on exact frames.
struct TrackPlan {
  Mood mood;
  int tempo;
  int root;  // MIDI note of the key's root
  bool minor;
  int loopBars;
  unsigned beatFrames;
  std::uint32_t seed;
};

Mood TrackMood(int track) {
  switch (track) {
    case 2: case 3: case 4: return Mood::Battle;  // boss and random battles
    case 5: return Mood::Bright;                  // the open field
    case 6: return Mood::Gentle;                  // towns
    case 11: return Mood::Dark;                   // forests and caves
    case 1: return Mood::Solemn;
    default: {
      // Since 7 mod 5 is 2, neighbouring numbers land two moods apart: track 7 gives 52 % 5 = 2,
      // Battle, and track 8 gives 59 % 5 = 4, Solemn. The index needs a track number of 0 or more.
      static constexpr Mood kCycle[] = {Mood::Bright, Mood::Gentle, Mood::Battle, Mood::Dark, Mood::Solemn};
      return kCycle[(track * 7 + 3) % 5];
    }
  }
}

// Must return the same plan each time for the same track, because ComposeTrack, RenderTrack and
// DemoTrackLoop each call it. The order of the pick calls is part of the result: an added or moved
// draw changes the values after it.
TrackPlan PlanTrack(int track) {
  TrackPlan p{};
  p.mood = TrackMood(track);
  p.seed = 0x7A35u + static_cast<std::uint32_t>(track) * 7919u;
  std::mt19937 rng(p.seed);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  switch (p.mood) {
    case Mood::Bright: p.tempo = pick(112, 132); p.minor = false; break;
    case Mood::Gentle: p.tempo = pick(84, 98); p.minor = false; break;
    case Mood::Battle: p.tempo = pick(148, 168); p.minor = true; break;
    case Mood::Dark: p.tempo = pick(76, 92); p.minor = true; break;
    case Mood::Solemn: p.tempo = pick(66, 80); p.minor = pick(0, 1) == 1; break;
  }
  p.root = 57 + pick(0, 7);
  p.beatFrames = static_cast<unsigned>(std::lround(60.0 * kRate / p.tempo));
  // Loops of about 8 to 16 seconds.
  p.loopBars = 32.0 * p.beatFrames / kRate > 16.0 ? 4 : 8;
  return p;
}

constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// Turns a zero-based scale degree into a MIDI note, with degree 7 the root an octave up. Degree 9
// in major is octave 1, step 2, so root + 16. Negative degrees round down to the octave below: -1
// becomes octave -1, step 6.
int ScaleNote(const TrackPlan& p, int degree) {
  const int* sc = p.minor ? kMinor : kMajor;
  int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int d = degree - oct * 7;
  return p.root + 12 * oct + sc[d];
}

// Appends notes to both lists, with times in seconds from the start of each section. Its random
// draws use a seed different from the plan's, and their order fixes the tune.
void ComposeTrack(int track, std::vector<Note>& intro, std::vector<Note>& loop) {
  const TrackPlan p = PlanTrack(track);
  std::mt19937 rng(p.seed ^ 0x51F1u);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static constexpr int kMajorProgs[4][4] = {{0, 4, 5, 3}, {0, 3, 4, 0}, {0, 5, 3, 4}, {5, 3, 0, 4}};
  static constexpr int kMinorProgs[4][4] = {{0, 5, 2, 6}, {0, 3, 4, 0}, {0, 6, 5, 6}, {0, 3, 6, 4}};
  const int* prog = p.minor ? kMinorProgs[pick(0, 3)] : kMajorProgs[pick(0, 3)];
  // Derived from the rounded beatFrames, not from the tempo, so the bars add up to exactly the
  // loop length in frames.
  const double beat = static_cast<double>(p.beatFrames) / kRate;
  const bool drums = p.mood == Mood::Battle || p.mood == Mood::Bright;
  const Voice leadVoice = p.mood == Mood::Gentle || p.mood == Mood::Solemn ? Voice::Bell : Voice::Lead;

  // Stacks every other scale step (degree, +2, +4) into a triad an octave below the melody's
  // register, spread left, centre and right.
  auto chord = [&](std::vector<Note>& out, double at, double len, int degree, float vol) {
    for (int k = 0; k < 3; ++k)
      out.push_back({at, len, MidiFreq(ScaleNote(p, degree + 2 * k) - 12), Voice::Pad, vol, -0.4f + 0.4f * k});
  };
  // Intro: one bar of the home chord and its bass.
  chord(intro, 0.0, 4 * beat - 0.4, 0, 0.07f);
  intro.push_back({0.0, 4 * beat - 0.3, MidiFreq(p.root - 24), Voice::Bass, 0.22f, 0.0f});

  int melody = 7 + pick(0, 4);  // scale degree of the melody, an octave up
  for (int bar = 0; bar < p.loopBars; ++bar) {
    // Eight-bar loops play the four chords twice.
    const int degree = prog[bar % 4];
    const double at = bar * 4 * beat;
    const bool last = bar == p.loopBars - 1;
    // The release reaches about 0.3 s into the next bar; for the last bar, circular rendering
    // carries it into the first.
    chord(loop, at, 4 * beat - 0.05, degree, 0.06f);
    // Bass: root on every beat for lively moods, half notes otherwise.
    const int bassNote = ScaleNote(p, degree) - 24;
    if (drums) {
      for (int b = 0; b < 4; ++b)
        loop.push_back({at + b * beat, beat * 0.8, MidiFreq(bassNote + (b == 2 ? 7 : 0)), Voice::Bass, 0.24f, 0.0f});
    } else {
      loop.push_back({at, 2 * beat - 0.05, MidiFreq(bassNote), Voice::Bass, 0.22f, 0.0f});
      loop.push_back({at + 2 * beat, 2 * beat - 0.05, MidiFreq(bassNote + 7), Voice::Bass, 0.2f, 0.0f});
    }
    // Arpeggio on the gentle and dark moods.
    if (!drums) {
      for (int e = 0; e < 8; ++e) {
        // Steps 0, 2, 4, 2 above the chord's root, played twice per bar in half beats.
        const int d = degree + (e % 4 == 3 ? 2 : 2 * (e % 4));
        loop.push_back({at + e * beat / 2, beat / 2, MidiFreq(ScaleNote(p, d)), Voice::Pluck, 0.07f, 0.5f});
      }
    }
    // Melody: chord tones on strong beats, steps in between.
    for (int b = 0; b < 4; ++b) {
      const double t = at + b * beat;
      // The final bar settles on the key's root for its last two beats, so the tune comes to rest
      // before it repeats.
      if (last && b >= 2) {
        if (b == 2) loop.push_back({t, 2 * beat - 0.1, MidiFreq(ScaleNote(p, 7)), leadVoice, 0.16f, -0.15f});
        break;
      }
      // Drawn on each beat: 0-1 is a rest, but only on weak beats, 7-9 splits the beat into two
      // notes, and the rest give one full note.
      const int rhythm = pick(0, 9);
      if (b % 2 == 0) {
        const int tones[3] = {degree, degree + 2, degree + 4};
        // Searches the chord tones over three octaves for the one nearest the last melody note.
        // With degree 3 and melody 8, the candidates include 5, 7, 10 and 12, and 7 wins at
        // distance 1.
        int best = tones[0] + 7;
        for (int tn : tones)
          for (int o = 0; o <= 14; o += 7)
            if (std::abs(tn + o - melody) < std::abs(best - melody)) best = tn + o;
        melody = best;
      } else {
        melody += pick(-2, 2);
      }
      // Keeps the line within about an octave and a half. This happens before the rest test, so
      // the melody moves on even through a silent beat.
      melody = std::clamp(melody, 4, 14);
      if (rhythm < 2 && b % 2 == 1) continue;  // a rest
      if (rhythm >= 7) {
        loop.push_back({t, beat / 2 - 0.03, MidiFreq(ScaleNote(p, melody)), leadVoice, 0.15f, -0.15f});
        const int next = std::clamp(melody + (pick(0, 1) ? 1 : -1), 4, 14);
        loop.push_back({t + beat / 2, beat / 2 - 0.03, MidiFreq(ScaleNote(p, next)), leadVoice, 0.15f, -0.15f});
        melody = next;
      } else {
        loop.push_back({t, beat - 0.04, MidiFreq(ScaleNote(p, melody)), leadVoice, 0.16f, -0.15f});
      }
    }
    if (drums) {
      // Eight half beats per bar: kick on beats 1 and 3 (on all four in battle), snare on 2 and 4,
      // hat on each half beat.
      for (int e = 0; e < 8; ++e) {
        const double t = at + e * beat / 2;
        if (e % 4 == 0 || (p.mood == Mood::Battle && e % 2 == 0))
          loop.push_back({t, 0.2, 50.0, Voice::Kick, 0.5f, 0.0f});
        if (e % 4 == 2) loop.push_back({t, 0.15, 200.0, Voice::Snare, 0.3f, 0.1f});
        loop.push_back({t, 0.05, 8000.0, Voice::Hat, 0.12f, 0.3f});
      }
    }
  }
}

// Scales the samples down when their peak lies above `most` (the encoder
// overshoots a little on noisy sounds, so those keep more headroom).
void Limit(Pcm& pcm, float most) {
  // Quiet or silent samples are left alone, which also avoids dividing by a zero peak. One factor
  // serves the whole buffer, so the balance is kept: a peak of 1.8 against 0.9 halves everything.
  float peak = 0.0f;
  for (float v : pcm.s) peak = std::max(peak, std::fabs(v));
  if (peak > most)
    for (float& v : pcm.s) v *= most / peak;
}

Pcm RenderTrack(int track) {
  const TrackPlan p = PlanTrack(track);
  const DemoLoop lp = DemoTrackLoop(track);
  std::vector<Note> intro, loop;
  ComposeTrack(track, intro, loop);
  // The loop is mixed once, circularly, in a buffer of exactly one pass, so tails from the last
  // bar already sound under the first.
  Pcm cycle(lp.loopLength);
  std::uint32_t seed = p.seed;
  for (const Note& n : loop) RenderNote(n, cycle.s.data(), cycle.frames(), true, ++seed);
  Pcm out(lp.totalFrames);
  // Copies that pass from loopStart to the end of the file. The modulo fills the extra tail with
  // the loop's opening again, so reading beyond the loop end gives the same sound as jumping back.
  for (std::size_t i = lp.loopStart; i < lp.totalFrames; ++i) {
    const std::size_t c = (i - lp.loopStart) % lp.loopLength;
    out.s[i * 2] = cycle.s[c * 2];
    out.s[i * 2 + 1] = cycle.s[c * 2 + 1];
  }
  // The intro's notes end before the loop starts, so the loop is the same
  // on every pass.
  for (const Note& n : intro) RenderNote(n, out.s.data(), lp.loopStart, false, ++seed);
  // Done once intro and loop are both in place, so they are scaled alike and no level step appears
  // between them.
  Limit(out, 0.9f);
  return out;
}

// ---------------------------------------------------------------------------
// Sound effects, each well under three seconds.

struct Sweep {
  double start, len;
  double f0, f1;  // Hz; f1 reached at the end (exponential glide)
  double decay;   // per second
  float vol;
  int wave;  // 0 sine, 1 square-ish, 2 noise (f0/f1 = low-pass strength 0..1)
};

// Mixes all parts into one buffer sized for the latest end plus 0.05 s of silence. Both channels
// get the same signal.
Pcm RenderSweeps(const std::vector<Sweep>& parts, std::uint32_t seed) {
  double end = 0.0;
  for (const Sweep& s : parts) end = std::max(end, s.start + s.len);
  Pcm pcm(static_cast<std::size_t>((end + 0.05) * kRate));
  std::uint32_t noise = seed * 747796405u + 2891336453u;
  for (const Sweep& s : parts) {
    const std::size_t at = static_cast<std::size_t>(s.start * kRate);
    const std::size_t n = static_cast<std::size_t>(s.len * kRate);
    double phase = 0.0, lp = 0.0;
    for (std::size_t i = 0; i < n && at + i < pcm.frames(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double k = static_cast<double>(i) / static_cast<double>(n);
      // Three factors: a 4 ms fade-in, the exponential decay, and a fade over the last 2.5 percent
      // of the sweep ((1 - k) * 40 drops below 1 there). The fades prevent clicks at the edges.
      const double env = std::min(1.0, t / 0.004) * std::exp(-t * s.decay) * std::min(1.0, (1.0 - k) * 40.0);
      double v;
      if (s.wave == 2) {
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
        // The filter strength moves linearly from f0 to f1; 1 lets the noise through unchanged,
        // and values near 0 leave only a dull rumble.
        lp += (s.f0 + (s.f1 - s.f0) * k) * (white - lp);
        v = lp * 1.5;
      } else {
        // Equal ratios in equal times: 220 to 55 Hz passes 110 Hz halfway. f0 must not be zero for
        // tones. The phase is accumulated below because the frequency changes with each sample.
        const double f = s.f0 * std::pow(s.f1 / s.f0, k);
        phase += f / kRate;
        phase -= std::floor(phase);
        // tanh flattens the boosted sine into a rounded square wave, scaled to peak near 0.6.
        v = s.wave == 1 ? std::tanh(4.0 * std::sin(2 * kPi * phase)) * 0.6 : std::sin(2 * kPi * phase);
      }
      const float o = static_cast<float>(v * env) * s.vol;
      pcm.s[(at + i) * 2] += o;
      pcm.s[(at + i) * 2 + 1] += o;
    }
  }
  Limit(pcm, 0.55f);
  return pcm;
}

std::vector<Sweep> Arpeggio(const int* semis, int count, double base, double step, double len, float vol,
                            int wave = 0) {
  // semis holds semitones above base, so 12 doubles the frequency. Notes start step seconds apart
  // and overlap when len is longer: the inn's seven notes at 0.3 s, each 0.55 s long, end at 2.35
  // s.
  std::vector<Sweep> v;
  for (int i = 0; i < count; ++i) {
    const double f = base * std::pow(2.0, semis[i] / 12.0);
    v.push_back({i * step, len, f, f, 3.0, vol, wave});
  }
  return v;
}

// Picks the sweeps for effect k and renders them with a seed fixed by k, so the result is
// repeatable. Numbers without a case, such as 11 and 12, fall to the default.
Pcm RenderEffect(int k) {
  static constexpr int kInn[] = {0, 4, 7, 12, 7, 12, 16};
  static constexpr int kHeal[] = {0, 4, 7, 11, 14, 19};
  static constexpr int kCure[] = {24, 19, 16, 12, 19, 24};
  static constexpr int kChime[] = {0, 7, 12};
  std::vector<Sweep> p;
  switch (k) {
    case 0: p = {{0.0, 0.06, 1320, 1320, 30, 0.35f, 1}}; break;  // cursor and confirmations
    case 1: p = Arpeggio(kInn, 7, 523.25, 0.3, 0.55, 0.35f); break;  // the inn's rest
    case 2: p = {{0.0, 0.12, 0.5, 0.1, 25, 0.6f, 2}, {0.0, 0.1, 160, 70, 20, 0.4f, 0}}; break;  // door
    case 3: p = {{0.0, 0.18, 180, 170, 4, 0.3f, 1}}; break;  // refusal buzz
    case 4: p = {{0.0, 0.22, 0.9, 0.2, 14, 0.7f, 2}, {0.0, 0.16, 220, 55, 18, 0.6f, 0}}; break;  // a blow
    case 5: p = {{0.0, 1.1, 0.6, 0.15, 2.5, 0.7f, 2}, {0.0, 0.9, 300, 90, 3, 0.25f, 1}}; break;  // fire
    case 6:
      for (int i = 0; i < 6; ++i) p.push_back({i * 0.08, 0.7, 2400.0 + 370 * i, 3100.0 + 300 * i, 4, 0.15f, 0});
      break;  // ice
    case 7: p = {{0.0, 0.25, 1.0, 0.9, 6, 0.8f, 2}, {0.2, 1.2, 0.3, 0.05, 2.2, 0.7f, 2}}; break;  // thunder
    case 8: p = {{0.0, 1.3, 0.05, 0.4, 1.0, 0.6f, 2}, {0.0, 1.3, 0.4, 0.05, 1.5, 0.3f, 2}}; break;  // wind
    case 9: p = {{0.0, 1.2, 0.08, 0.02, 2, 0.9f, 2}, {0.0, 1.0, 70, 40, 2.5, 0.5f, 0}}; break;  // earth
    case 10:
      for (int i = 0; i < 7; ++i) p.push_back({i * 0.11, 0.1, 400.0 + 90 * (i % 3), 1100.0 + 150 * i, 14, 0.3f, 0});
      break;  // water
    case 13:
      // The four notes enter 0.05 s apart, and their lengths shrink to match, so all of them end
      // together at 1.4 s.
      p = {{0.0, 1.4, 523.25, 523.25, 1.5, 0.2f, 0}, {0.05, 1.35, 659.25, 659.25, 1.5, 0.2f, 0},
           {0.1, 1.3, 783.99, 783.99, 1.5, 0.2f, 0}, {0.15, 1.25, 1046.5, 1046.5, 1.5, 0.2f, 0}};
      break;  // light
    case 14: p = Arpeggio(kHeal, 6, 659.25, 0.09, 0.6, 0.25f); break;  // healing
    case 15: p = Arpeggio(kChime, 3, 880.0, 0.1, 0.5, 0.3f); break;  // items and events
    case 16: p = Arpeggio(kCure, 6, 440.0, 0.08, 0.5, 0.25f); break;  // curing, reviving
    default: {
      // The unused numbers: a family of sweeps and blips.
      const double f = 220.0 * std::pow(2.0, (k % 12) / 6.0);
      if (k % 3 == 0)
        p = {{0.0, 0.3, f, f * 2.0, 6, 0.3f, 1}};
      else if (k % 3 == 1)
        p = {{0.0, 0.5, f * 2.0, f / 2.0, 4, 0.35f, 0}, {0.0, 0.2, 0.4, 0.1, 10, 0.3f, 2}};
      else
        p = {{0.0, 0.12, f, f, 10, 0.3f, 0}, {0.14, 0.2, f * 1.5, f * 1.5, 8, 0.3f, 0}};
      break;
    }
  }
  return RenderSweeps(p, static_cast<std::uint32_t>(k) + 77u);
}

// The ".sli" loop file: UTF-16LE text with a byte-order mark and CR LF line
// ends, "LoopStart=" and "LoopLength=" in sample frames.
bool WriteLoopFile(const std::string& path, const DemoLoop& lp) {
  char text[96];
  std::snprintf(text, sizeof text, "LoopStart=%u\r\nLoopLength=%u\r\n", lp.loopStart, lp.loopLength);
  // Begins with the little-endian byte-order mark. The text is plain ASCII, so each character
  // becomes its own byte followed by a zero.
  std::vector<unsigned char> bytes = {0xFF, 0xFE};
  for (const char* c = text; *c; ++c) {
    bytes.push_back(static_cast<unsigned char>(*c));
    bytes.push_back(0);
  }
  return WriteDemoFile(path, bytes);
}

}  // namespace

std::u16string DemoTrackName(int track) { return DemoNumberedName(u"ogg\\bgm", track, u".ogg"); }
std::u16string DemoEffectName(int effect) { return DemoNumberedName(u"ogg\\se", effect, u".ogg"); }

// Works out the loop points without rendering, for both the mixer and the loop file. At tempo 120
// with 8 bars: start 88200, length 705600, total 815850 frames including the tail.
DemoLoop DemoTrackLoop(int track) {
  const TrackPlan p = PlanTrack(track);
  DemoLoop lp;
  lp.loopStart = 4 * p.beatFrames;
  lp.loopLength = static_cast<unsigned>(p.loopBars) * 4 * p.beatFrames;
  lp.totalFrames = lp.loopStart + lp.loopLength + kTailFrames;
  return lp;
}

bool BuildDemoSounds(const std::string& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(dataDir) / "ogg", ec);
  if (ec) {
    std::fprintf(stderr, "make_demo_data: cannot create %s/ogg: %s\n", dataDir.c_str(), ec.message().c_str());
    return false;
  }
  // Tracks first, then effects. The position in this list is also the job number below, so the
  // order must not change on one side only.
  std::vector<std::u16string> names;
  for (int t = 0; t < kDemoTrackCount; ++t) names.push_back(DemoTrackName(t));
  for (int e = 0; e < kDemoEffectCount; ++e) names.push_back(DemoEffectName(e));
  if (!WriteDemoFixedNames(DemoNativePath(dataDir, kDemoSoundList), names)) {
    std::fprintf(stderr, "make_demo_data: cannot write the sound list in %s\n", dataDir.c_str());
    return false;
  }
  // Adds the loop files, which the name list leaves out. The suffix must match the one the job
  // appends to its path.
  std::vector<std::u16string> files = names;
  for (int t = 0; t < kDemoTrackCount; ++t) files.push_back(names[t] + u".sli");
  // Jobs 0-63 are the tracks (the longest, so they start first), 64-95 the
  // effects.
  auto encode = [&] {
    // Each job seeds its own generators from its number and uses its own buffers, only reading
    // names and dataDir, so the output does not depend on the order the jobs run in.
    return RunDemoJobs(kDemoTrackCount + kDemoEffectCount, [&](int j) {
      const bool isTrack = j < kDemoTrackCount;
      const std::string path = DemoNativePath(dataDir, names[j]);
      const Pcm pcm = isTrack ? RenderTrack(j) : RenderEffect(j - kDemoTrackCount);
      std::vector<unsigned char> ogg;
      // The loop file is attempted only once the audio has been encoded and written. Each file
      // gets its own Ogg serial number, 1000 + j.
      bool done = EncodeOgg(pcm, 1000 + j, ogg) && WriteDemoFile(path, ogg);
      if (done && isTrack) done = WriteLoopFile(path + ".sli", DemoTrackLoop(j));
      if (!done) std::fprintf(stderr, "make_demo_data: cannot encode or write %s\n", path.c_str());
      return done;
    });
  };
  // The second argument contains the compile date and time, so it differs after this source is
  // recompiled.
  return BuildDemoFilesCached("sounds", __DATE__ " " __TIME__ " " __FILE__, dataDir, files, encode);
}
