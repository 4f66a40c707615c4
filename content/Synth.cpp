/*
 * Renders notes, drums and effects into stereo Track buffers. A voice turns its start time into a
 * first frame, runs its oscillators, noise, filters and envelopes frame by frame, and adds the
 * result through Track::add, which handles indexes beyond the ends. Voices share no mutable state:
 * phases, filter memories and noise streams are locals set up from the arguments, so the same
 * calls in the same order give the same samples. Delay and reverb read one track and add their wet
 * signal to another. The mastering step rescales a whole track, so it belongs after the voices,
 * effects and ducking.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
constexpr float kRate = static_cast<float>(kSampleRate);

// Deterministic white noise, one stream per voice.
class Noise {
 public:
  explicit Noise(uint32_t seed) : s_(seed * 2654435761u + 0x9E3779B9u) {
    // Zero is a fixed point of the shift-and-xor steps below: a stream started there would output
    // the same value forever.
    if (s_ == 0) s_ = 1;
  }
  float next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The top 24 bits fit a float exactly, which gives -1 up to just under 1.
    return static_cast<float>(s_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }

 private:
  uint32_t s_;
};

// Start frame and salt together pick the noise stream. A drum repeated at another time gets
// different noise, while rendering the same hit again reproduces it. Each drum stream uses its own
// salt, so different drums on one beat are not given the same seed.
uint32_t seedFrom(double start, uint32_t salt) {
  return static_cast<uint32_t>(toFrame(start)) * 747796405u + salt * 2891336453u + 1u;
}

// Topology-preserving state-variable filter (trapezoidal integration), stable under modulation.
class Svf {
 public:
  void set(float cutoffHz, float resonance) {
    // The tangent below runs to infinity at half the sample rate, so the cutoff stops at 0.45 of
    // the rate, 19845 Hz.
    const float fc = std::clamp(cutoffHz, 20.0f, 0.45f * kRate);
    g_ = std::tan(kPi * fc / kRate);
    // Damping falls from 2 at no resonance to 0.04 at the 0.98 limit. It has to stay above zero or
    // the filter would ring without dying away. The two integrator states are left alone here,
    // which lets a voice retune the filter in mid-note without a jump.
    k_ = 2.0f - 2.0f * std::clamp(resonance, 0.0f, 0.98f);
    a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
  }
  float process(float x, FilterMode mode) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // The states change only after v1 and v2 are both known, because v2 still needs the old ic1_.
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    switch (mode) {
      case FilterMode::LowPass:
        return v2;
      case FilterMode::BandPass:
        return v1;
      default:
        return x - k_ * v1 - v2;
    }
  }

 private:
  float g_ = 0, k_ = 2, a1_ = 0, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0;
};

// Sine of a phase given in cycles, from a table with linear interpolation (error under 1e-5).
struct SineTable {
  static constexpr int kSize = 4096;
  // The extra last entry repeats the start of the cycle, so interpolating from entry 4095 can read
  // its right-hand neighbour without a wrap test.
  float v[kSize + 1];
  SineTable() {
    for (int i = 0; i <= kSize; ++i) v[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979 * i / kSize));
  }
};
// Filled during static initialisation, so the voices must not be called from another file's static
// initialisers, which may run earlier.
const SineTable kSine;

inline float sine(double cycles) {
  // Taking the floor also folds negative phases into the cycle: -0.25 becomes 0.75, table position
  // 3072, and yields -1.
  const double f = (cycles - std::floor(cycles)) * SineTable::kSize;
  const int i = static_cast<int>(f);
  const float t = static_cast<float>(f - i);
  return kSine.v[i] + (kSine.v[i + 1] - kSine.v[i]) * t;
}

// Correction that rounds off a jump of height 2 at the phase wrap. It is nonzero only within one
// phase step `dt` of the wrap, running up to 1 just before it and starting from -1 just after. The
// phase must already lie in 0..1.
inline float polyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}

// One sample of a waveform at `phase` (0..1), where `dt` is the phase step per frame. The saw
// subtracts the correction, so both sides of its wrap meet at 0: 1 - 1 before and -1 + 1 after.
// The triangle has no jump and needs none. Noise ignores the phase and advances the stream it is
// handed.
inline float oscillator(Wave w, float phase, float dt, float pulseWidth, Noise& noise) {
  switch (w) {
    case Wave::Sine:
      return sine(phase);
    case Wave::Triangle:
      return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
    case Wave::Saw:
      return 2.0f * phase - 1.0f - polyBlep(phase, dt);
    case Wave::Square: {
      float s = phase < pulseWidth ? 1.0f : -1.0f;
      s += polyBlep(phase, dt);
      // Shifts the phase so that the falling edge sits at the wrap, where polyBlep expects a jump.
      // With a pulse width of 0.25, phase 0.25 maps to 0.
      float p2 = phase + 1.0f - pulseWidth;
      p2 -= std::floor(p2);
      s -= polyBlep(p2, dt);
      return s;
    }
    default:
      return noise.next();
  }
}

// Level of an envelope `t` seconds into a note released at `gate`: a linear attack, an exponential
// approach to the sustain level with `decay` as its time constant, then a squared fade to zero.
// Zero attack or release times are caught by the comparisons before anything is divided by them.
float envelope(const Adsr& e, float t, float gate) {
  auto held = [&](float tt) {
    if (tt < e.attack) return tt / e.attack;
    return e.sustain + (1.0f - e.sustain) * std::exp(-(tt - e.attack) / std::max(e.decay, 1e-4f));
  };
  if (t < gate) return held(t);
  const float tr = t - gate;
  if (tr >= e.release) return 0.0f;
  const float f = 1.0f - tr / e.release;
  // The release starts from the level actually reached. A note with a 10 ms attack that is let go
  // after 5 ms fades from 0.5, not from the sustain level.
  return held(gate) * f * f;
}

// Constant-power pan gains, unity in the middle.
inline void panGains(float pan, float& l, float& r) {
  // Maps pan -1..1 to an angle from 0 to a quarter turn. The squares of the two gains add up to 2
  // at every position, so a hard-left sound gets 1.414 on the left and 0 on the right.
  const float a = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * kPi * 0.25f;
  l = std::cos(a) * 1.41421356f;
  r = std::sin(a) * 1.41421356f;
}

// Runs a stateful per-frame process over a track: one lap for a one-shot, two for a loop so
// that the state at the start already holds what the end left behind. The last lap's results
// are added to `out`.
template <class F>
void laps(const Track& in, Track& out, F&& f) {
  const int count = in.loop() ? 2 : 1;
  const long n = in.frames();
  for (int lap = 0; lap < count; ++lap) {
    for (long i = 0; i < n; ++i) {
      // `f` changes these copies in place, and a loop's second lap therefore reads the same input
      // as its first. Writes go straight to the vectors, so `out` must be at least as long as
      // `in`.
      float l = in.left[i], r = in.right[i];
      f(l, r);
      if (lap == count - 1) {
        out.left[i] += l;
        out.right[i] += r;
      }
    }
  }
}

// Metallic cluster of square waves (six inharmonic partials), the body of hats and cymbals.
inline float metal(const float* freqs, double t) {
  float s = 0.0f;
  for (int k = 0; k < 6; ++k) {
    // Phase comes directly from the time, in double, so no per-partial state has to be carried
    // between frames.
    const double ph = freqs[k] * t;
    s += (ph - std::floor(ph)) < 0.5 ? 1.0f : -1.0f;
  }
  return s / 6.0f;
}

}  // namespace

// `right` takes its size from `left`, which works because `left` is declared first in the class.
// The channels must keep equal lengths, as frames() looks at `left` alone.
Track::Track(double seconds, bool loop)
    : left(static_cast<size_t>(toFrame(seconds)), 0.0f), right(left.size(), 0.0f), loop_(loop) {}

// Stops at the shorter of the two tracks; unlike add, it does not wrap.
void Track::mix(const Track& other, float gain) {
  const long n = std::min(frames(), other.frames());
  for (long i = 0; i < n; ++i) {
    left[i] += other.left[i] * gain;
    right[i] += other.right[i] * gain;
  }
}

// Twelve semitones double the frequency: note 69 gives 440 Hz and note 81 gives 880 Hz.
float midiToHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

void playNote(Track& out, const Patch& p, double start, double duration, float midi, float velocity,
              float pan, uint32_t seed, const NoteShape& shape) {
  const long first = toFrame(start);
  const float gate = static_cast<float>(duration);
  const long length = toFrame(duration + p.amp.release);
  const int unison = std::max(1, p.unison);
  const size_t perVoice = p.oscs.size();
  Noise noise(seed ^ seedFrom(start, 17));

  // Per copy and oscillator: frequency ratio to the note, phase, and the copy's pan gains.
  std::vector<float> ratio(unison * perVoice), phase(unison * perVoice), gl(unison), gr(unison);
  for (int u = 0; u < unison; ++u) {
    // Runs evenly from -0.5 to 0.5 over the copies. Three copies with 20 cents of detune land at
    // -10, 0 and +10 cents, and a stereo width of 1 pans the outer two hard left and right.
    const float spread = unison > 1 ? static_cast<float>(u) / (unison - 1) - 0.5f : 0.0f;
    panGains(spread * 2.0f * p.stereoWidth, gl[u], gr[u]);
    for (size_t k = 0; k < perVoice; ++k) {
      const auto& o = p.oscs[k];
      ratio[u * perVoice + k] =
          std::pow(2.0f, (o.semitones + (o.cents + spread * p.unisonCents) / 100.0f) / 12.0f);
      // A throwaway stream per copy and oscillator draws one start phase. Without scattered phases
      // the copies would start in step and add up to a loud onset.
      Noise ph(seed + 977u * u + 131u * static_cast<uint32_t>(k) + 5u);
      phase[u * perVoice + k] = 0.5f + 0.5f * ph.next();
    }
  }
  float panL, panR;
  panGains(pan, panL, panR);
  // Detuned copies add up roughly like unrelated signals, so the level is divided by the square
  // root of their number: four copies are scaled by 0.5.
  const float norm = p.gain * velocity / std::sqrt(static_cast<float>(unison));
  Svf filterL, filterR;
  // Key tracking is measured from note 60. With full tracking, note 72 raises the cutoff by one
  // octave.
  const float keyOctaves = p.keyTrack * (midi - 60.0f) / 12.0f;
  const float driveK = 1.0f + 4.0f * p.drive;
  // Scales the saturator so that an input of 1 still comes out as 1, however hard it is driven.
  const float driveNorm = 1.0f / std::tanh(driveK);
  float hz = midiToHz(midi);

  // The amplitude envelope is evaluated every 16 frames and interpolated between.
  float ampFrom = 0.0f, ampTo = envelope(p.amp, 0.0f, gate);
  for (long i = 0; i < length; ++i) {
    const float t = static_cast<float>(i) / kRate;
    if ((i & 15) == 0) {
      // The old end point becomes the new start before the next one is computed, so neighbouring
      // blocks join without a step. At frame 0 this replaces the placeholder 0 with the envelope's
      // true first value.
      ampFrom = ampTo;
      ampTo = envelope(p.amp, static_cast<float>(i + 16) / kRate, gate);
    }
    const float amp = ampFrom + (ampTo - ampFrom) * static_cast<float>(i & 15) * (1.0f / 16.0f);
    // Pitch and filter settings are refreshed every 16 frames, about 0.36 ms, because their powers
    // and tangents are costly. Frame 0 passes this test, so the filters have coefficients before
    // their first sample.
    if ((i & 15) == 0) {
      float pitch = midi;
      if (shape.glideTime > 0.0f && t < shape.glideTime) {
        const float f = 1.0f - t / shape.glideTime;
        // The offset shrinks with the square of the remaining time: a glide from -12 semitones is
        // at -3 halfway through. With no glide time, the branch below keeps the full offset for
        // the whole note.
        pitch += shape.glideFrom * f * f;
      } else if (shape.glideTime <= 0.0f) {
        pitch += shape.glideFrom;
      }
      if (p.vibratoCents > 0.0f && t > p.vibratoDelay) {
        // Vibrato grows to full depth over 0.3 s once its delay has passed. Dividing cents by 100
        // gives semitones, the unit of `pitch`.
        const float depth = std::min(1.0f, (t - p.vibratoDelay) / 0.3f) * p.vibratoCents / 100.0f;
        pitch += depth * sine(p.vibratoHz * t);
      }
      hz = midiToHz(pitch);
      const float octaves = keyOctaves + p.envOctaves * envelope(p.filterEnv, t, gate);
      const float fc = p.cutoff * std::pow(2.0f, octaves);
      filterL.set(fc, p.resonance);
      filterR.set(fc, p.resonance);
    }
    float l = 0.0f, r = 0.0f;
    for (int u = 0; u < unison; ++u) {
      float s = 0.0f;
      for (size_t k = 0; k < perVoice; ++k) {
        const size_t j = u * perVoice + k;
        const float dt = hz * ratio[j] / kRate;
        const auto& o = p.oscs[k];
        s += o.level * oscillator(o.wave, phase[j], dt, o.pulseWidth, noise);
        phase[j] += dt;
        // Wrapping the phase keeps it in the range the waveforms and polyBlep rely on.
        phase[j] -= std::floor(phase[j]);
      }
      l += s * gl[u];
      r += s * gr[u];
    }
    l = filterL.process(l, p.filterMode);
    r = filterR.process(r, p.filterMode);
    if (p.drive > 0.0f) {
      l = std::tanh(l * driveK) * driveNorm;
      r = std::tanh(r * driveK) * driveNorm;
    }
    // Envelope and velocity are applied after the saturation, so a quiet or fading note keeps the
    // same amount of drive.
    const float g = amp * norm;
    out.add(first + i, l * g * panL, r * g * panR);
  }
}

void playBell(Track& out, double start, float midi, float velocity, float pan, float ratio, float index,
              float decay) {
  const long first = toFrame(start);
  // Six time constants bring the main decay down to about 0.25 percent; the 400-frame fade below
  // removes what is left.
  const long length = toFrame(decay * 6.0f);
  const double hz = midiToHz(midi);
  float pl, pr;
  panGains(pan, pl, pr);
  double carrier = 0.0, modulator = 0.0, partial = 0.0;
  // Exponential decays as per-frame factors.
  const float kEnv = std::exp(-1.0f / (decay * kRate)), kIdx = std::exp(-1.0f / (decay * 0.35f * kRate)),
              kPartial = std::exp(-1.0f / (decay * 0.25f * kRate));
  // The modulation index decays in 0.35 of the main time and the extra partial in 0.25 of it, so
  // the strike is bright and the ring-out becomes nearly a pure sine.
  float decayEnv = 1.0f, decayIdx = index, decayPartial = 0.25f;
  for (long i = 0; i < length; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = decayEnv * std::min(1.0f, t / 0.002f) * std::min(1.0f, (length - i) / 400.0f);
    // `index` is in radians while sine takes cycles, hence the division by two pi.
    const float m = sine(modulator) * decayIdx / kTwoPi;
    float s = sine(carrier + m);
    s += decayPartial * sine(partial);
    decayEnv *= kEnv;
    decayIdx *= kIdx;
    decayPartial *= kPartial;
    carrier += hz / kRate;
    modulator += hz * ratio / kRate;
    partial += hz * 2.76 / kRate;
    carrier -= std::floor(carrier);
    modulator -= std::floor(modulator);
    partial -= std::floor(partial);
    const float v = s * env * velocity * 0.8f;
    out.add(first + i, v * pl, v * pr);
  }
}

void kick(Track& out, double start, float velocity, float punch) {
  const long first = toFrame(start);
  const long length = toFrame(0.5);
  Noise noise(seedFrom(start, 1));
  double phase = 0.0;
  for (long i = 0; i < length; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // The pitch drops quickly: with punch 1 it starts at 206 Hz and settles towards 46 Hz. Since
    // it changes each frame, the phase has to be accumulated rather than computed from the time.
    const float hz = 46.0f + 130.0f * punch * std::exp(-t / 0.03f) + 30.0f * std::exp(-t / 0.12f);
    phase += hz / kRate;
    const float body = sine(phase) * std::exp(-t / 0.32f) * std::min(1.0f, t / 0.0015f);
    const float click = noise.next() * std::exp(-t / 0.0025f) * 0.35f * punch;
    // The body is still near a fifth of its level after half a second, so this 800-frame ramp
    // prevents a click at the cut.
    const float fade = std::min(1.0f, (length - i) / 800.0f);
    const float v = std::tanh(1.6f * (body + click)) * 0.9f * velocity * fade;
    out.add(first + i, v, v);
  }
}

void snare(Track& out, double start, float velocity, float pan, float length) {
  const long first = toFrame(start);
  // `length` stretches the rattle and the rendered time together; the value 1 gives half a second.
  // The drum tone keeps its own fixed decay.
  const long frames = toFrame(0.45 * length + 0.05);
  Noise noise(seedFrom(start, 2));
  Svf hp;
  hp.set(1800.0f, 0.2f);
  float pl, pr;
  panGains(pan, pl, pr);
  for (long i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float tone = (0.6f * sine(185.0 * t) + 0.3f * sine(330.0 * t)) * std::exp(-t / 0.045f);
    const float rattle = hp.process(noise.next(), FilterMode::HighPass) * std::exp(-t / (0.11f * length));
    const float fade = std::min(1.0f, (frames - i) / 400.0f);
    const float v = (tone + 0.9f * rattle) * std::min(1.0f, t / 0.001f) * velocity * 0.75f * fade;
    out.add(first + i, v * pl, v * pr);
  }
}

void clap(Track& out, double start, float velocity, float pan) {
  const long first = toFrame(start);
  const long frames = toFrame(0.4);
  Noise noise(seedFrom(start, 3));
  Svf bp;
  bp.set(1300.0f, 0.55f);
  float pl, pr;
  panGains(pan, pl, pr);
  for (long i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / kRate;
    float env = 0.0f;
    // Three short bursts 11 ms apart, followed from 30 ms by a longer tail. Taking the maximum
    // rather than the sum keeps the peaks at 1 where the decays overlap.
    for (float burst : {0.0f, 0.011f, 0.022f})
      if (t >= burst) env = std::max(env, std::exp(-(t - burst) / 0.0045f));
    if (t >= 0.03f) env = std::max(env, 0.7f * std::exp(-(t - 0.03f) / 0.11f));
    const float fade = std::min(1.0f, (frames - i) / 400.0f);
    const float v = bp.process(noise.next(), FilterMode::BandPass) * env * velocity * 1.6f * fade;
    out.add(first + i, v * pl, v * pr);
  }
}

void hat(Track& out, double start, float velocity, bool open, float pan) {
  static const float freqs[6] = {447.0f, 680.0f, 716.0f, 806.0f, 998.0f, 1436.0f};
  const long first = toFrame(start);
  // An open hat rings about seven times longer than a closed one. Five time constants are
  // rendered, 1.3 s against 0.175 s, and a later closed hat does not cut an open one short.
  const float decay = open ? 0.26f : 0.035f;
  const long frames = toFrame(decay * 5.0f);
  Noise noise(seedFrom(start, 4));
  Svf bp, hp;
  bp.set(10000.0f, 0.3f);
  hp.set(7000.0f, 0.1f);
  float pl, pr;
  panGains(pan, pl, pr);
  for (long i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float src = 0.7f * metal(freqs, t) + 0.5f * noise.next();
    const float s = hp.process(bp.process(src, FilterMode::BandPass), FilterMode::HighPass);
    const float fade = std::min(1.0f, (frames - i) / 300.0f);
    const float v = s * std::exp(-static_cast<float>(t) / decay) * velocity * 0.9f * fade;
    out.add(first + i, v * pl, v * pr);
  }
}

void shaker(Track& out, double start, float velocity, float pan) {
  const long first = toFrame(start);
  const long frames = toFrame(0.12);
  Noise noise(seedFrom(start, 5));
  Svf hp;
  hp.set(5500.0f, 0.2f);
  float pl, pr;
  panGains(pan, pl, pr);
  for (long i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Swells for 12 ms before decaying, which gives a soft onset in place of a hard hit. The inner
    // maximum holds the decay at 1 until the swell is over.
    const float env = std::min(1.0f, t / 0.012f) * std::exp(-std::max(0.0f, t - 0.012f) / 0.03f);
    const float v = hp.process(noise.next(), FilterMode::HighPass) * env * velocity * 0.5f;
    out.add(first + i, v * pl, v * pr);
  }
}

void tom(Track& out, double start, float velocity, float midi, float pan) {
  const long first = toFrame(start);
  const long frames = toFrame(0.6);
  const float hz = midiToHz(midi);
  Noise noise(seedFrom(start, 6));
  float pl, pr;
  panGains(pan, pl, pr);
  double phase = 0.0;
  for (long i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / kRate;
    // Starts at 1.6 times the note's frequency and falls to the note with a 40 ms time constant.
    phase += hz * (1.0f + 0.6f * std::exp(-t / 0.04f)) / kRate;
    const float body = sine(phase) * std::exp(-t / 0.22f);
    const float skin = noise.next() * std::exp(-t / 0.01f) * 0.2f;
    const float fade = std::min(1.0f, (frames - i) / 400.0f);
    const float v = std::tanh(1.3f * (body + skin)) * velocity * 0.8f * fade;
    out.add(first + i, v * pl, v * pr);
  }
}

void crash(Track& out, double start, float velocity, float pan) {
  static const float freqs[6] = {311.0f, 527.0f, 733.0f, 943.0f, 1212.0f, 1687.0f};
  const long first = toFrame(start);
  const long frames = toFrame(2.2);
  // Separate noise per side makes the crash wide, while the metallic part is shared and stays
  // central. Each side needs its own filter because the filter carries state.
  Noise nl(seedFrom(start, 7)), nr(seedFrom(start, 8));
  Svf hl, hr;
  hl.set(4500.0f, 0.1f);
  hr.set(4500.0f, 0.1f);
  float pl, pr;
  panGains(pan, pl, pr);
  for (long i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const float m = 0.5f * metal(freqs, t);
    const float env = std::exp(-static_cast<float>(t) / 0.7f) *
                      std::min(1.0f, static_cast<float>(t) / 0.002f) * std::min(1.0f, (frames - i) / 2000.0f);
    const float l = hl.process(m + nl.next(), FilterMode::HighPass) * env * velocity * 0.45f;
    const float r = hr.process(m + nr.next(), FilterMode::HighPass) * env * velocity * 0.45f;
    out.add(first + i, l * pl, r * pr);
  }
}

void riser(Track& out, double start, double length, float velocity) {
  const long first = toFrame(start);
  const long frames = toFrame(length);
  Noise nl(seedFrom(start, 9)), nr(seedFrom(start, 10));
  Svf fl, fr;
  for (long i = 0; i < frames; ++i) {
    const float x = static_cast<float>(i) / frames;
    if ((i & 15) == 0) {
      // The band sweeps exponentially from 300 Hz to 6000 Hz, passing about 1342 Hz at the
      // midpoint. The right side runs 5 percent higher to widen the sound.
      const float fc = 300.0f * std::pow(20.0f, x);
      fl.set(fc, 0.6f);
      fr.set(fc * 1.05f, 0.6f);
    }
    const float env = x * x * velocity * 1.2f * std::min(1.0f, (frames - i) / 200.0f);
    out.add(first + i, fl.process(nl.next(), FilterMode::BandPass) * env,
            fr.process(nr.next(), FilterMode::BandPass) * env);
  }
}

// Echo with a one-pole low-pass in its feedback path, so repeats get duller as `damping` rises
// from 0 towards 1. `seconds` must round to at least one frame, since the buffers are indexed at
// once, and `feedback` must stay below 1 for the repeats to die away.
void delayInto(const Track& in, Track& out, double seconds, float feedback, float gain, float damping) {
  const size_t n = static_cast<size_t>(toFrame(seconds));
  std::vector<float> bl(n, 0.0f), br(n, 0.0f);
  size_t pos = 0;
  float lpL = 0.0f, lpR = 0.0f;
  laps(in, out, [&](float& l, float& r) {
    // The slot is read before it is overwritten, so it holds what was stored one full delay time
    // ago.
    const float dl = bl[pos], dr = br[pos];
    lpL += (dl - lpL) * (1.0f - damping);
    lpR += (dr - lpR) * (1.0f - damping);
    // Ping-pong: the input enters on the left, each repeat crosses to the other side.
    bl[pos] = 0.5f * (l + r) + lpR * feedback;
    br[pos] = lpL * feedback;
    if (++pos == n) pos = 0;
    l = dl * gain;
    r = dr * gain;
  });
}

namespace {

class Comb {
 public:
  explicit Comb(size_t n) : buf_(n, 0.0f) {}
  // Feedback delay with a low-pass in the loop. The output is the sample from one buffer length
  // ago; what goes back in has lost some treble, so high frequencies die away sooner.
  float process(float x, float feedback, float damp) {
    const float y = buf_[pos_];
    store_ = y * (1.0f - damp) + store_ * damp;
    buf_[pos_] = x + store_ * feedback;
    if (++pos_ == buf_.size()) pos_ = 0;
    return y;
  }

 private:
  std::vector<float> buf_;
  size_t pos_ = 0;
  float store_ = 0.0f;
};

class Allpass {
 public:
  explicit Allpass(size_t n) : buf_(n, 0.0f) {}
  // Thickens the echoes without adding much colour: the input is subtracted from the delayed
  // signal, while half of that signal is fed back.
  float process(float x) {
    const float b = buf_[pos_];
    buf_[pos_] = x + b * 0.5f;
    if (++pos_ == buf_.size()) pos_ = 0;
    return b - x;
  }

 private:
  std::vector<float> buf_;
  size_t pos_ = 0;
};

}  // namespace

void reverbInto(const Track& in, Track& out, float roomSize, float damping, float gain) {
  // Schroeder-Moorer network with the classic freeverb tunings at 44.1 kHz; the right channel's
  // delays are 23 samples longer for stereo width.
  static const size_t combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const size_t allpasses[4] = {556, 441, 341, 225};
  std::vector<Comb> cl, cr;
  std::vector<Allpass> al, ar;
  for (size_t c : combs) {
    cl.emplace_back(c);
    cr.emplace_back(c + 23);
  }
  for (size_t a : allpasses) {
    al.emplace_back(a);
    ar.emplace_back(a + 23);
  }
  // Room size 0..1 maps to a feedback of 0.7 to 0.98, below the value of 1 at which the combs
  // would no longer decay.
  const float feedback = roomSize * 0.28f + 0.7f;
  const float damp = damping * 0.4f;
  laps(in, out, [&](float& l, float& r) {
    // The input is made mono and scaled far down because eight long-ringing combs are summed. They
    // run in parallel; the allpasses then follow one after another.
    const float x = (l + r) * 0.015f;
    float wl = 0.0f, wr = 0.0f;
    for (size_t k = 0; k < 8; ++k) {
      wl += cl[k].process(x, feedback, damp);
      wr += cr[k].process(x, feedback, damp);
    }
    for (size_t k = 0; k < 4; ++k) {
      wl = al[k].process(wl);
      wr = ar[k].process(wr);
    }
    l = wl * gain;
    r = wr * gain;
  });
}

void duck(Track& t, const std::vector<double>& hits, float depth, float recovery) {
  const long n = t.frames();
  // Gains are gathered for the whole track before anything is scaled, so that overlapping hits can
  // be combined first.
  std::vector<float> gain(n, 1.0f);
  const long span = toFrame(recovery * 5.0f);
  const long attack = toFrame(0.004);
  for (double h : hits) {
    const long first = toFrame(h);
    for (long i = 0; i < span; ++i) {
      long j = first + i;
      if (t.loop()) {
        j %= n;
        if (j < 0) j += n;
      } else if (j < 0 || j >= n) {
        continue;
      }
      const float x = static_cast<float>(i) / kRate;
      const float dip = depth * std::min(1.0f, static_cast<float>(i) / attack) * std::exp(-x / recovery);
      // The deepest dip wins instead of multiplying up, so close hits do not push the level below
      // 1 - depth. With depth 0.6 and recovery 0.2 s, the gain is about 0.41 when the 176-frame
      // attack ends.
      gain[j] = std::min(gain[j], 1.0f - dip);
    }
  }
  for (long i = 0; i < n; ++i) {
    t.left[i] *= gain[i];
    t.right[i] *= gain[i];
  }
}

Levels measure(const Track& t) {
  double sum = 0.0;
  float peak = 0.0f;
  for (long i = 0; i < t.frames(); ++i) {
    peak = std::max(peak, std::max(std::fabs(t.left[i]), std::fabs(t.right[i])));
    sum += static_cast<double>(t.left[i]) * t.left[i] + static_cast<double>(t.right[i]) * t.right[i];
  }
  // Averages over both channels, hence twice the frame count. The lower bounds here and below let
  // an empty or silent track report -180 dB instead of dividing by zero or taking the logarithm of
  // zero.
  const double rms = std::sqrt(sum / std::max<long>(1, 2 * t.frames()));
  return {20.0f * std::log10(std::max(peak, 1e-9f)),
          static_cast<float>(20.0 * std::log10(std::max(rms, 1e-9)))};
}

void master(Track& t, float rmsDb, float ceilingDb) {
  const long n = t.frames();
  // Rumble filter: first-order high-pass at 25 Hz.
  {
    // laps adds to its output, so the filter reads a copy and the track itself is cleared first.
    Track dry = t;
    std::fill(t.left.begin(), t.left.end(), 0.0f);
    std::fill(t.right.begin(), t.right.end(), 0.0f);
    const float a = 1.0f / (1.0f + kTwoPi * 25.0f / kRate);
    float xl = 0, yl = 0, xr = 0, yr = 0;
    laps(dry, t, [&](float& l, float& r) {
      yl = a * (yl + l - xl);
      xl = l;
      yr = a * (yr + r - xr);
      xr = r;
      l = yl;
      r = yr;
    });
  }
  const Levels before = measure(t);
  // A track measured at -20 dB with a target of -14 dB is multiplied by about 2. Limiting and
  // fading come later and can only lower the level from there.
  const float makeUp = std::pow(10.0f, (rmsDb - before.rmsDb) / 20.0f);
  const float ceiling = std::pow(10.0f, ceilingDb / 20.0f);
  for (long i = 0; i < n; ++i) {
    t.left[i] *= makeUp;
    t.right[i] *= makeUp;
  }
  // Limiter: the gain each frame needs, eased in ahead of a peak (2 ms) and released after it
  // (80 ms). Both passes only ever lower the gain below what a frame needs.
  std::vector<float> need(n), gain(n);
  for (long i = 0; i < n; ++i) {
    const float p = std::max(std::fabs(t.left[i]), std::fabs(t.right[i]));
    need[i] = p > ceiling ? ceiling / p : 1.0f;
  }
  const int count = t.loop() ? 2 : 1;
  const float attack = 1.0f - std::exp(-1.0f / (0.002f * kRate));
  const float release = 1.0f - std::exp(-1.0f / (0.08f * kRate));
  float g = 1.0f;
  for (int lap = 0; lap < count; ++lap)
    for (long i = n - 1; i >= 0; --i) {
      // Running backwards in time, the gain climbs from a peak's value towards 1, which in
      // playback order is a smooth drop ahead of the peak. A loop takes a second lap so that a
      // peak at the start also eases down the end.
      g = std::min(need[i], g + (1.0f - g) * attack);
      if (lap == count - 1) gain[i] = g;
    }
  g = 1.0f;
  for (int lap = 0; lap < count; ++lap)
    for (long i = 0; i < n; ++i) {
      // The same recovery run forwards gives the release. The result cannot exceed the first
      // pass's gain, which cannot exceed `need`, so peaks stay at the ceiling.
      g = std::min(gain[i], g + (1.0f - g) * release);
      if (lap == count - 1) {
        t.left[i] *= g;
        t.right[i] *= g;
      }
    }
  if (!t.loop()) {  // no click where a one-shot starts or stops
    // Both fades are cut to the track length, so very short tracks stay in bounds. The first and
    // last frames end up at exactly zero.
    const long fadeIn = std::min(n, toFrame(0.002)), fadeOut = std::min(n, toFrame(0.03));
    for (long i = 0; i < fadeIn; ++i) {
      t.left[i] *= static_cast<float>(i) / fadeIn;
      t.right[i] *= static_cast<float>(i) / fadeIn;
    }
    for (long i = 0; i < fadeOut; ++i) {
      const float f = static_cast<float>(i) / fadeOut;
      t.left[n - 1 - i] *= f;
      t.right[n - 1 - i] *= f;
    }
  }
}

}  // namespace content
