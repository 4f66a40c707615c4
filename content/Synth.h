#pragma once
// A small offline synthesiser for the game's music and effects: band-limited oscillators,
// envelopes, a state-variable filter, drum voices, delay and reverb, and a mastering stage.
// Time is in seconds, pitch in MIDI note numbers (69 = A4 = 440 Hz), levels are linear.
//
// A looping track is circular: whatever is written past its end lands at its start, and the
// effects run two laps over it so their tails wrap too. Played in a loop it has no seam.
#include <cstdint>
#include <vector>

namespace content {

constexpr int kSampleRate = 44100;

class Track {
 public:
  Track(double seconds, bool loop);
  long frames() const { return static_cast<long>(left.size()); }
  bool loop() const { return loop_; }
  double seconds() const { return static_cast<double>(frames()) / kSampleRate; }
  // Adds one stereo frame; a looping track wraps the index, a one-shot drops what falls outside.
  void add(long frame, float l, float r) {
    const long n = frames();
    if (loop_) {
      if (frame >= n || frame < 0) {
        frame %= n;
        if (frame < 0) frame += n;
      }
    } else if (frame < 0 || frame >= n) {
      return;
    }
    left[frame] += l;
    right[frame] += r;
  }
  // Adds another track of the same length, scaled.
  void mix(const Track& other, float gain);

  std::vector<float> left, right;

 private:
  bool loop_;
};

inline long toFrame(double seconds) { return static_cast<long>(seconds * kSampleRate + 0.5); }
float midiToHz(float midi);

enum class Wave { Sine, Triangle, Saw, Square, Noise };
enum class FilterMode { LowPass, BandPass, HighPass };

struct Adsr {
  float attack = 0.005f, decay = 0.1f, sustain = 1.0f, release = 0.05f;  // seconds; sustain level
};

struct Patch {
  struct Osc {
    Wave wave = Wave::Saw;
    float semitones = 0.0f;  // offset from the note
    float cents = 0.0f;
    float level = 1.0f;
    float pulseWidth = 0.5f;  // square only
  };
  std::vector<Osc> oscs = std::vector<Osc>(1);
  int unison = 1;            // copies of the oscillator set, detuned and spread in stereo
  float unisonCents = 0.0f;  // total detune spread across the copies
  float stereoWidth = 0.0f;  // 0 = mono, 1 = copies panned fully apart
  Adsr amp;
  Adsr filterEnv;
  FilterMode filterMode = FilterMode::LowPass;
  float cutoff = 18000.0f;  // Hz at the note's key when the filter envelope is at 0
  float envOctaves = 0.0f;  // filter envelope depth
  float keyTrack = 0.0f;    // 1 = cutoff follows the pitch fully
  float resonance = 0.0f;   // 0 .. 0.95
  float drive = 0.0f;       // tanh saturation after the filter, 0 = clean
  float vibratoHz = 5.5f, vibratoCents = 0.0f, vibratoDelay = 0.2f;
  float gain = 1.0f;
};

struct NoteShape {
  float glideFrom = 0.0f;  // semitones the pitch starts away from the note
  float glideTime = 0.0f;  // seconds to reach the note
};

// Renders one note: gate of `duration` seconds plus the patch's release.
void playNote(Track& out, const Patch& patch, double start, double duration, float midi, float velocity,
              float pan, uint32_t seed, const NoteShape& shape = {});

// Two-operator FM bell or mallet: modulator at `ratio` times the pitch, index decaying with the note.
void playBell(Track& out, double start, float midi, float velocity, float pan, float ratio, float index,
              float decay);

// Drums. Velocity 0..1; pan -1 (left) .. 1 (right).
void kick(Track& out, double start, float velocity, float punch = 1.0f);
void snare(Track& out, double start, float velocity, float pan = 0.0f, float length = 1.0f);
void clap(Track& out, double start, float velocity, float pan = 0.0f);
void hat(Track& out, double start, float velocity, bool open, float pan = 0.0f);
void shaker(Track& out, double start, float velocity, float pan = 0.0f);
void tom(Track& out, double start, float velocity, float midi, float pan = 0.0f);
void crash(Track& out, double start, float velocity, float pan = 0.0f);
// A noise swell rising over `length` seconds, ending at start + length.
void riser(Track& out, double start, double length, float velocity);

// Effects render the wet signal of `in` into `out` (added, scaled by `gain`).
void delayInto(const Track& in, Track& out, double seconds, float feedback, float gain, float damping = 0.3f);
void reverbInto(const Track& in, Track& out, float roomSize, float damping, float gain);

// Pumps a bus down at each time in `hits` and lets it recover, the way a kick ducks a pad.
void duck(Track& t, const std::vector<double>& hits, float depth, float recovery);

// Mastering: removes sub-audio rumble, brings the average level to `rmsDb` (dBFS), limits the
// peaks smoothly to `ceilingDb` and fades the ends of a one-shot. Returns nothing; the track is
// ready for encoding.
void master(Track& t, float rmsDb, float ceilingDb);

struct Levels {
  float peakDb;
  float rmsDb;
};
Levels measure(const Track& t);

}  // namespace content
