// The game's music and sound effects, composed here and rendered by the synthesiser:
//   Background.mp3   race and default world, A minor, 128 BPM, 32 bars (60 s loop)
//   vellum.mp3       bright world, D major, 112 BPM, 28 bars (60 s loop)
//   maggots.mp3      hell world, E phrygian, 96 BPM half-time, 24 bars (60 s loop)
//   Kestrel_short    title jingle (2 s), GameOver (4 s), PowerUp, Hit, BoostUp (under 1 s)
//   Title.mp3        the title's quiet loop, A minor, 72 BPM, 8 bars (27 s loop)
//   Engine, Boost    the ship's drive and its boost while racing (2 s loops)
// The loops are rendered circularly (see Synth.h), so they repeat without a seam.
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Content.h"
#include "Mp3.h"
#include "Synth.h"

namespace content {

namespace {

// A melody or bass event: start and length in beats from the phrase start, MIDI note.
struct Note {
  // Both count quarter-note beats, and `beat` may run past 4: a phrase laid at bar 8 puts its beat
  // 14 on beat 2 of bar 11. Nothing clips a phrase, so its last note has to end where the next
  // phrase or the song's last bar does.
  double beat, length;
  float midi;
  // Negative values start below the note: -2 on note 71 begins at 69 and slides up. Zero makes
  // playPhrase hand on a default NoteShape.
  float bend = 0.0f;  // semitones to slide in from
};
using Phrase = std::vector<Note>;

// One bar of harmony, as MIDI note numbers. The arpeggio and marimba patterns index tones[0] to
// tones[2] directly, so chords used there need at least three tones; the title's have four.
struct Chord {
  // Background and Maggots play this pitch as written, while Vellum and the title add 12 to it.
  float bass;                // bass root
  std::vector<float> tones;  // pad voicing, low to high
};

// Turns bar and beat positions into seconds, with four beats to a bar throughout. The track
// lengths come from seconds(), so a change of tempo or bar count here also changes the length of
// the loop.
class Song {
 public:
  Song(double bpm, int bars) : beat_(60.0 / bpm), bars_(bars) {}
  double beatSeconds() const { return beat_; }
  // 32 bars at 128 BPM give 32 * 4 * 0.46875 = 60 s; the title's 8 bars at 72 BPM give about 26.7
  // s.
  double seconds() const { return bars_ * 4 * beat_; }
  // `beat` may be fractional or above 4, which is how whole phrases are addressed from their first
  // bar: at(8, 14) is 46 beats into the song.
  double at(int bar, double beat) const { return (bar * 4 + beat) * beat_; }

 private:
  double beat_;
  int bars_;
};

// Places a phrase's beats from `bar` on and plays them one by one. The accent follows the position
// in the list, not the beat: notes 0, 4, 8 and so on get the full velocity and the others 88
// percent, so inserting a note shifts the accents after it. `seed` moves by 31 per note, which
// gives the notes of a phrase different seeds.
void playPhrase(Track& out, const Song& song, int bar, const Phrase& phrase, const Patch& patch,
                float velocity, float pan, uint32_t seed, float transpose = 0.0f) {
  uint32_t k = 0;
  for (const Note& n : phrase) {
    NoteShape shape;
    // The slide takes 0.18 of a beat, so it scales with the tempo: 0.1125 s at 96 BPM.
    if (n.bend != 0.0f) shape = {n.bend, static_cast<float>(0.18 * song.beatSeconds())};
    // Holding a note for 92 percent of its written length leaves a short gap before the next one,
    // so repeated pitches are struck again instead of running together.
    playNote(out, patch, song.at(bar, n.beat), n.length * song.beatSeconds() * 0.92, n.midi + transpose,
             velocity * (k % 4 == 0 ? 1.0f : 0.88f), pan, seed + 31u * k, shape);
    ++k;
  }
}

// The note two scale steps below `midi` in the scale given by its pitch classes (a diatonic
// third for harmonies). Notes outside the scale count as their lower neighbour's step.
float thirdBelow(float midi, const std::vector<int>& scale) {
  // Walks down a semitone at a time until two scale notes have been met. In A minor, 76 passes 75,
  // meets 74, passes 73 and stops at 72. The scale needs at least one pitch class from 0 to 11, or
  // the walk would not end, and no class twice, or one note would count as two steps.
  int steps = 0;
  int m = static_cast<int>(midi);
  while (steps < 2) {
    --m;
    // The second remainder keeps the pitch class within 0 to 11 even for a negative `m`, where
    // C++'s % gives a negative result.
    for (int pc : scale)
      if ((m % 12 + 12) % 12 == pc) ++steps;
  }
  return static_cast<float>(m);
}

// ---------------------------------------------------------------------------------------------
// Patches

Patch padPatch(float cutoff) {
  // Shared by several tracks, which choose the brightness through `cutoff`: 900 for the title,
  // 1100 for the game over, 1300 for Background, 1800 for Vellum and 2600 for the jingle. The
  // jingle and the title then overwrite envelopes on their own copy, so an edit to `amp` here does
  // not reach those two.
  Patch p;
  p.oscs = {{Wave::Saw, 0, 0, 1.0f}, {Wave::Saw, 12, 3, 0.3f}};
  p.unison = 4;
  p.unisonCents = 22.0f;
  p.stereoWidth = 0.85f;
  p.amp = {0.35f, 0.6f, 0.85f, 0.9f};
  p.filterEnv = {0.5f, 1.2f, 0.35f, 0.9f};
  p.cutoff = cutoff;
  p.envOctaves = 0.8f;
  p.keyTrack = 0.3f;
  p.gain = 0.12f;
  return p;
}

// Used by Background and by the jingle's final chord, with slightly different cutoff and drive.
// Fields left unset here, as in the other patches, keep the defaults of Patch.
Patch bassPatch(float cutoff, float drive) {
  Patch p;
  p.oscs = {{Wave::Saw, 0, 0, 1.0f}, {Wave::Square, 12, 0, 0.35f, 0.5f}, {Wave::Sine, 0, 0, 0.6f}};
  p.amp = {0.003f, 0.25f, 0.75f, 0.06f};
  p.filterEnv = {0.002f, 0.12f, 0.0f, 0.05f};
  p.cutoff = cutoff;
  p.envOctaves = 2.8f;
  p.resonance = 0.3f;
  p.drive = drive;
  p.gain = 0.42f;
  return p;
}

// Plays Background's arpeggio and the jingle's opening run, in both cases with notes of around a
// tenth of a second or less.
Patch pluckPatch() {
  Patch p;
  p.oscs = {{Wave::Saw, 0, 0, 1.0f}, {Wave::Square, 0, 7, 0.5f, 0.3f}};
  p.amp = {0.002f, 0.2f, 0.0f, 0.12f};
  p.filterEnv = {0.001f, 0.12f, 0.0f, 0.1f};
  p.cutoff = 700.0f;
  p.envOctaves = 3.5f;
  p.keyTrack = 0.5f;
  p.gain = 0.2f;
  return p;
}

// Background's melody and its harmony both use this patch, so a change of tone keeps the two
// voices matched.
Patch leadPatch() {
  Patch p;
  p.oscs = {{Wave::Saw, 0, 0, 1.0f}, {Wave::Square, 0, -8, 0.55f, 0.45f}};
  p.unison = 2;
  p.unisonCents = 12.0f;
  p.stereoWidth = 0.3f;
  p.amp = {0.01f, 0.3f, 0.8f, 0.15f};
  p.filterEnv = {0.005f, 0.25f, 0.3f, 0.15f};
  p.cutoff = 1600.0f;
  p.envOctaves = 1.4f;
  p.keyTrack = 0.5f;
  p.resonance = 0.2f;
  p.vibratoHz = 5.5f;
  p.vibratoCents = 18.0f;
  p.vibratoDelay = 0.25f;
  p.gain = 0.22f;
  return p;
}

// Vellum's melody uses it as it is. makeGameOver starts from a copy and replaces the oscillators,
// cutoff, vibrato depth and gain, but still inherits the amplitude envelope and the vibrato rate
// and delay set here.
Patch flutePatch() {
  Patch p;
  p.oscs = {{Wave::Triangle, 0, 0, 1.0f}, {Wave::Sine, 12, 0, 0.25f}, {Wave::Noise, 0, 0, 0.06f}};
  p.amp = {0.04f, 0.3f, 0.85f, 0.18f};
  p.cutoff = 4500.0f;
  p.keyTrack = 0.3f;
  p.vibratoHz = 5.0f;
  p.vibratoCents = 22.0f;
  p.vibratoDelay = 0.18f;
  p.gain = 0.3f;
  return p;
}

// Bass of Vellum, the game over and the title; the title swaps in a slower amplitude envelope.
Patch roundBassPatch() {
  Patch p;
  p.oscs = {{Wave::Sine, 0, 0, 1.0f}, {Wave::Triangle, 12, 0, 0.35f}, {Wave::Saw, 0, 0, 0.15f}};
  p.amp = {0.004f, 0.3f, 0.6f, 0.08f};
  p.cutoff = 900.0f;
  p.gain = 0.5f;
  return p;
}

// The one patch here that selects a band-pass filter; the others leave filterMode at its default.
// Maggots plays it from bar 8 on.
Patch choirPatch() {
  Patch p;
  p.oscs = {{Wave::Saw, 0, 0, 1.0f}, {Wave::Saw, 0, 6, 0.8f}};
  p.unison = 4;
  p.unisonCents = 20.0f;
  p.stereoWidth = 0.9f;
  p.amp = {0.6f, 1.0f, 0.9f, 1.2f};
  p.filterMode = FilterMode::BandPass;
  p.cutoff = 780.0f;
  p.resonance = 0.55f;
  p.vibratoHz = 4.2f;
  p.vibratoCents = 10.0f;
  p.vibratoDelay = 0.4f;
  p.gain = 0.35f;
  return p;
}

// Made for Maggots' riff, whose notes last 0.18 of a beat, about 0.11 s.
Patch grindBassPatch() {
  Patch p;
  p.oscs = {{Wave::Saw, 0, 0, 1.0f}, {Wave::Saw, 0, 11, 0.9f}, {Wave::Square, 0, -7, 0.45f, 0.5f}};
  p.amp = {0.002f, 0.12f, 0.6f, 0.05f};
  p.filterEnv = {0.001f, 0.08f, 0.2f, 0.05f};
  p.cutoff = 380.0f;
  p.envOctaves = 2.2f;
  p.resonance = 0.35f;
  p.drive = 0.8f;
  p.gain = 0.34f;
  return p;
}

// Lead voice of both Maggots melodies, the motif and the wail, so their slides and vibrato share
// one sound.
Patch screamLeadPatch() {
  Patch p;
  p.oscs = {{Wave::Square, 0, 0, 1.0f, 0.35f}, {Wave::Saw, 0, 6, 0.7f}, {Wave::Saw, -12, -4, 0.35f}};
  p.amp = {0.015f, 0.4f, 0.8f, 0.25f};
  p.filterEnv = {0.02f, 0.4f, 0.4f, 0.2f};
  p.cutoff = 1300.0f;
  p.envOctaves = 1.3f;
  p.keyTrack = 0.4f;
  p.resonance = 0.3f;
  p.drive = 0.6f;
  p.vibratoHz = 6.0f;
  p.vibratoCents = 28.0f;
  p.vibratoDelay = 0.3f;
  p.gain = 0.19f;
  return p;
}

// Maggots holds this for 16 beats (10 s) at a time, long enough for an envelope with times of a
// second and more.
Patch dronePatch() {
  Patch p;
  p.oscs = {{Wave::Saw, 0, 0, 1.0f}, {Wave::Saw, 7, 4, 0.6f}, {Wave::Saw, 12, -3, 0.5f}};
  p.unison = 3;
  p.unisonCents = 16.0f;
  p.stereoWidth = 0.7f;
  p.amp = {1.5f, 1.0f, 1.0f, 1.5f};
  p.cutoff = 260.0f;
  p.resonance = 0.25f;
  p.gain = 0.3f;
  return p;
}

// ---------------------------------------------------------------------------------------------
// Background: driving race loop, A minor.

Track makeBackground() {
  // The bar count has to match the chord list below, because the main loop runs over 32 bars and
  // indexes that list by bar.
  const Song song(128.0, 32);
  // Bass root first, then the pad's voicing. Neighbouring chords keep common tones in place, so
  // the pad moves in small steps: from am to f just 64 rises to 65.
  const Chord am{33, {57, 60, 64}}, f{29, {57, 60, 65}}, c{36, {55, 60, 64}}, g{31, {55, 59, 62}},
      dm{38, {57, 62, 65}}, e{28, {56, 59, 64}};
  // One entry per bar: 4 * 4 + 8 + 2 * 4 = 32. Bars 0 to 15 repeat the main progression, 16 to 23
  // are the bridge, and 24 to 31 return to it.
  std::vector<Chord> bars;
  for (int k = 0; k < 4; ++k) bars.insert(bars.end(), {am, f, c, g});
  bars.insert(bars.end(), {dm, am, f, g, dm, am, e, e});
  for (int k = 0; k < 2; ++k) bars.insert(bars.end(), {am, f, c, g});

  // Four bars: the last note starts at beat 14 and ends at 16, exactly where m1b takes over.
  const Phrase m1 = {{0, 1.5, 76},    {1.5, 0.5, 74}, {2, 1, 72},      {3, 1, 76},
                     {4, 1.5, 77},    {5.5, 0.5, 76}, {6, 1.5, 72},    {7.5, 0.5, 69},
                     {8, 1, 79},      {9, 0.5, 76},   {9.5, 0.5, 79},  {10, 1.5, 84},
                     {11.5, 0.5, 83}, {12, 1.5, 79},  {13.5, 0.5, 77}, {14, 2, 74}};
  const Phrase m1b = {{0, 1.5, 76},   {1.5, 0.5, 74}, {2, 1, 72},      {3, 0.5, 74},
                      {3.5, 0.5, 76}, {4, 1, 77},     {5, 1, 81},      {6, 1.5, 79},
                      {7.5, 0.5, 77}, {8, 1, 76},     {9, 1, 79},      {10, 1, 72},
                      {11, 1, 76},    {12, 1.5, 74},  {13.5, 0.5, 72}, {14, 2, 71}};
  // Eight bars for the bridge. The notes follow its chords, so both have to be changed together:
  // the 80s from beat 24 are the third of the e chord, which holds in bars 22 and 23.
  const Phrase m2 = {{0, 0.5, 74}, {0.5, 0.5, 77}, {1, 1.5, 81},  {2.5, 0.5, 79},  {3, 1, 77},
                     {4, 1.5, 76}, {5.5, 0.5, 72}, {6, 2, 69},    {8, 0.5, 72},    {8.5, 0.5, 77},
                     {9, 1, 81},   {10, 1, 79},    {11, 1, 77},   {12, 1.5, 79},   {13.5, 0.5, 74},
                     {14, 1, 71},  {15, 1, 74},    {16, 1, 77},   {17, 0.5, 76},   {17.5, 0.5, 74},
                     {18, 1, 77},  {19, 1, 81},    {20, 1.5, 84}, {21.5, 0.5, 83}, {22, 2, 81},
                     {24, 2, 80},  {26, 1, 83},    {27, 1, 80},   {28, 1, 76},     {29, 1, 80},
                     {30, 2, 83}};
  // Pitch classes with C as 0. Their order does not matter to thirdBelow.
  const std::vector<int> aMinor = {9, 11, 0, 2, 4, 5, 7};

  const double len = song.seconds();
  // One looping track per part, all of the song's length, so that ducking, dry level and effect
  // sends can be set for each part separately.
  Track drums(len, true), bass(len, true), pad(len, true), arp(len, true), lead(len, true), room(len, true);
  // Start times of the kicks, gathered while the drums are written and used afterwards to duck the
  // other parts.
  std::vector<double> kicks;
  const Patch padP = padPatch(1300.0f), bassP = bassPatch(240.0f, 0.25f), pluckP = pluckPatch(),
              leadP = leadPatch();

  for (int bar = 0; bar < 32; ++bar) {
    const Chord& ch = bars[bar];
    // The second half passes true for hat's flag on the off-beats after beats 1 and 3, counted
    // from zero.
    const bool build = bar >= 16;
    // Drums: four on the floor, claps on two and four, sixteenth hats, crashes on the sections.
    for (int b = 0; b < 4; ++b) {
      kick(drums, song.at(bar, b), 1.0f);
      kicks.push_back(song.at(bar, b));
      hat(drums, song.at(bar, b + 0.5), 0.5f, build && (b % 2 == 1), 0.25f);
      hat(drums, song.at(bar, b + 0.25), 0.16f, false, -0.2f);
      hat(drums, song.at(bar, b + 0.75), 0.2f, false, -0.2f);
    }
    clap(drums, song.at(bar, 1), 0.75f, -0.05f);
    clap(drums, song.at(bar, 3), 0.75f, 0.05f);
    if (bar % 8 == 0) crash(drums, song.at(bar, 0), 0.7f, 0.3f);
    if (bar % 8 == 7) {  // fills into the next section, the last one longest
      // Bar 31 also satisfies bar % 8 == 7, so the choice has to be made inside this branch.
      const int steps = bar == 31 ? 8 : 4;
      // Sixteenths that end just before the bar line: four steps fall on beats 3 to 3.75, eight on
      // beats 2 to 3.75. The velocity climbs from 0.35 to 0.725 or 0.7875.
      for (int s = 0; s < steps; ++s)
        snare(drums, song.at(bar, 4.0 - (steps - s) * 0.25), 0.35f + 0.5f * s / steps, 0.1f);
    }
    // Spans the whole last bar and so leads into the crash on bar 0 when the loop repeats.
    if (bar == 31) riser(drums, song.at(bar, 0), 4 * song.beatSeconds(), 0.35f);

    // Rolling eighth-note bass with octave jumps on the off-beats.
    for (int s = 0; s < 8; ++s) {
      // Odd steps sound an octave higher: over am the line is 33, 45, 33, 45 and so on.
      const float note = ch.bass + (s % 2 == 1 ? 12.0f : 0.0f);
      playNote(bass, bassP, song.at(bar, s * 0.5), 0.4 * song.beatSeconds(), note, s % 2 ? 0.8f : 1.0f, 0.0f,
               bar * 8 + s);
    }
    // The seed adds the tone to bar * 13. The tones used here span 55 to 65, fewer than 13 values,
    // so no two pad notes of the song share a seed.
    for (float tone : ch.tones)
      playNote(pad, padP, song.at(bar, 0), 3.9 * song.beatSeconds(), tone, 0.8f, 0.0f, bar * 13 + tone);

    // Sixteenth arpeggio over the chord, from the second section on.
    if (bar >= 8) {
      // Indexes into `notes` below, so values must stay within 0 to 3. The same eight-step figure
      // appears twice.
      static const int order[16] = {0, 1, 2, 3, 1, 2, 3, 2, 0, 1, 2, 3, 1, 2, 3, 2};
      // The chord an octave up, topped by its lowest tone two octaves up: am becomes 69, 72, 76,
      // 81.
      const float notes[4] = {ch.tones[0] + 12, ch.tones[1] + 12, ch.tones[2] + 12, ch.tones[0] + 24};
      for (int s = 0; s < 16; ++s)
        playNote(arp, pluckP, song.at(bar, s * 0.25), 0.2 * song.beatSeconds(), notes[order[s]],
                 s % 4 == 0 ? 0.9f : 0.65f, s % 2 ? 0.35f : -0.35f, bar * 16 + s);
    }
  }
  // Lead: the main tune twice, the bridge tune, then the main tune with a harmony a third below.
  playPhrase(lead, song, 8, m1, leadP, 0.9f, 0.0f, 100);
  playPhrase(lead, song, 12, m1b, leadP, 0.9f, 0.0f, 200);
  playPhrase(lead, song, 16, m2, leadP, 0.9f, 0.0f, 300);
  // For the last eight bars the tune moves to one side and the harmony, at 0.35, to the other, so
  // the two voices stay apart.
  playPhrase(lead, song, 24, m1, leadP, 0.9f, -0.15f, 400);
  playPhrase(lead, song, 28, m1b, leadP, 0.9f, -0.15f, 500);
  // Joins both halves of the tune into one eight-bar phrase: m1b's beats are moved on by 16, so
  // its first note falls on bar 28, together with the lead's. Bends are not carried over, but
  // neither half has one.
  Phrase harmony;
  for (const Phrase* p : {&m1, &m1b})
    for (const Note& n : *p)
      harmony.push_back({n.beat + (p == &m1b ? 16 : 0), n.length, thirdBelow(n.midi, aMinor)});
  playPhrase(lead, song, 24, harmony, leadP, 0.6f, 0.35f, 600);

  // Ducking has to come before the mix and the effect sends, so that both take the ducked parts.
  // The pad gives way most to the kick and the arpeggio least; drums and lead are left alone.
  duck(pad, kicks, 0.55f, 0.12f);
  duck(bass, kicks, 0.4f, 0.08f);
  duck(arp, kicks, 0.3f, 0.1f);

  Track mix(len, true);
  mix.mix(drums, 0.5f);
  mix.mix(bass, 1.0f);
  mix.mix(pad, 2.0f);
  mix.mix(arp, 1.5f);
  mix.mix(lead, 1.8f);
  // `room` gathers echoes and reverb and is added to the mix in one go. The delay of 0.75 beats,
  // about 0.35 s, is three sixteenths and so stays on the song's grid.
  delayInto(arp, room, song.beatSeconds() * 0.75, 0.35f, 0.5f);
  delayInto(lead, room, song.beatSeconds() * 0.75, 0.3f, 0.45f);
  // A separate send lets a part have a reverb amount unlike its dry level: the drums enter the mix
  // at 0.5 but the reverb at 0.07. As the send does not read `room`, the echoes get no reverb.
  Track verbSend(len, true);
  verbSend.mix(pad, 1.2f);
  verbSend.mix(lead, 0.9f);
  verbSend.mix(drums, 0.07f);
  reverbInto(verbSend, room, 0.75f, 0.5f, 0.9f);
  mix.mix(room, 1.0f);
  // Mastering comes last, on the complete sum, since anything added later would escape it.
  master(mix, -14.5f, -2.0f);
  return mix;
}

// ---------------------------------------------------------------------------------------------
// Vellum: the bright world, D major, light and bouncy.

Track makeVellum() {
  const Song song(112.0, 28);
  const Chord d{38, {62, 66, 69}}, a{33, {61, 64, 69}}, bm{35, {62, 66, 71}}, g{31, {62, 67, 71}},
      fsm{30, {61, 66, 69}};
  // 4 * 4 + 8 + 4 = 28 bars, one chord per bar, matching the count given to Song.
  std::vector<Chord> bars;
  for (int k = 0; k < 4; ++k) bars.insert(bars.end(), {d, a, bm, g});
  bars.insert(bars.end(), {g, a, fsm, bm, g, a, d, d});
  bars.insert(bars.end(), {d, a, bm, g});

  // Four bars, 16 beats, followed without a gap by tuneB, which is as long.
  const Phrase tune = {{0, 1, 78},  {1, 1, 81},  {2, 1.5, 86}, {3.5, 0.5, 85}, {4, 1, 83},    {5, 1, 81},
                       {6, 2, 76},  {8, 1, 78},  {9, 0.5, 74}, {9.5, 0.5, 78}, {10, 1.5, 83}, {11.5, 0.5, 81},
                       {12, 1, 79}, {13, 1, 78}, {14, 1, 76},  {15, 1, 74}};
  const Phrase tuneB = {{0, 1, 78},     {1, 1, 81},    {2, 1.5, 86},    {3.5, 0.5, 88}, {4, 1.5, 85},
                        {5.5, 0.5, 83}, {6, 2, 81},    {8, 1, 83},      {9, 1, 86},     {10, 1, 85},
                        {11, 1, 83},    {12, 1.5, 81}, {13.5, 0.5, 79}, {14, 2, 78}};
  // Eight bars over the middle section's chords. It is played on bells below rather than through
  // playPhrase.
  const Phrase counter = {{0, 0.5, 86}, {0.5, 0.5, 83},  {1, 1, 79},  {2, 1, 83},    {3, 1, 86},
                          {4, 1.5, 85}, {5.5, 0.5, 81},  {6, 2, 76},  {8, 0.5, 78},  {8.5, 0.5, 81},
                          {9, 1.5, 85}, {10.5, 0.5, 81}, {11, 1, 78}, {12, 1.5, 86}, {13.5, 0.5, 85},
                          {14, 2, 83},  {16, 1, 79},     {17, 1, 83}, {18, 1, 86},   {19, 1, 88},
                          {20, 1, 88},  {21, 1, 85},     {22, 1, 81}, {23, 1, 85},   {24, 4, 86},
                          {30, 1, 81},  {31, 1, 78}};

  const double len = song.seconds();
  Track drums(len, true), bass(len, true), pad(len, true), keys(len, true), lead(len, true), room(len, true);
  const Patch padP = padPatch(1800.0f), bassP = roundBassPatch(), fluteP = flutePatch();
  std::vector<double> kicks;
  for (int bar = 0; bar < 28; ++bar) {
    const Chord& ch = bars[bar];
    // In bars 24 to 27 kick, snare, clap and hat drop out while shaker, pad and marimba go on; the
    // bass rests until bar 27 and then leads back into the loop.
    const bool breakdown = bar >= 24;
    if (!breakdown) {
      // The softer third kick is recorded as well, so the pad dips for it too.
      for (double b : {0.0, 2.0, 2.5}) {
        kick(drums, song.at(bar, b), b == 2.5 ? 0.6f : 0.85f, 0.6f);
        kicks.push_back(song.at(bar, b));
      }
      snare(drums, song.at(bar, 1), 0.45f, 0.1f, 0.6f);
      snare(drums, song.at(bar, 3), 0.45f, 0.1f, 0.6f);
      // Sits inside the branch for bars before the breakdown, so the claps and hats sound in bars
      // 16 to 23.
      if (bar >= 16) {
        clap(drums, song.at(bar, 1), 0.5f, -0.2f);
        clap(drums, song.at(bar, 3), 0.5f, -0.2f);
        for (int b = 0; b < 4; ++b) hat(drums, song.at(bar, b + 0.5), 0.35f, true, 0.3f);
      }
    }
    // The accent falls on the third sixteenth of a beat, that is on the off-beat eighth.
    for (int s = 0; s < 16; ++s) shaker(drums, song.at(bar, s * 0.25), s % 4 == 2 ? 0.7f : 0.35f, 0.4f);
    if (bar % 8 == 0) crash(drums, song.at(bar, 0), 0.45f, -0.3f);
    if (bar == 27) {
      // Eight sixteenths from beat 2 to 3.75, with velocity rising from 0.2 to 0.55.
      for (int s = 0; s < 8; ++s) snare(drums, song.at(bar, 2 + s * 0.25), 0.2f + 0.05f * s, 0.0f, 0.5f);
      riser(drums, song.at(bar, 0), 4 * song.beatSeconds(), 0.2f);
    }

    // Bass: root on the beat, fifth and octave skipping between.
    static const double bassBeats[5] = {0, 1.5, 2, 3, 3.5};
    // Semitones above the root, paired by index with bassBeats. With d's bass of 38 lifted by 12,
    // the bar runs 50, 57, 62, 50, 57.
    static const float bassSteps[5] = {0, 7, 12, 0, 7};
    if (!breakdown || bar == 27)
      for (int s = 0; s < 5; ++s)
        playNote(bass, bassP, song.at(bar, bassBeats[s]), 0.45 * song.beatSeconds(),
                 ch.bass + 12 + bassSteps[s], s == 0 ? 1.0f : 0.75f, 0.0f, bar * 5 + s);
    for (float tone : ch.tones)
      playNote(pad, padP, song.at(bar, 0), 3.9 * song.beatSeconds(), tone, 0.7f, 0.0f, bar * 7 + tone);

    // Marimba eighths over the chord tones.
    static const int order[8] = {0, 1, 2, 1, 3, 2, 1, 2};
    // Same layout as Background's arpeggio: d becomes 74, 78, 81, 86, and `order` picks from these
    // four.
    const float notes[4] = {ch.tones[0] + 12, ch.tones[1] + 12, ch.tones[2] + 12, ch.tones[0] + 24};
    for (int s = 0; s < 8; ++s)
      playBell(keys, song.at(bar, s * 0.5), notes[order[s]], s % 2 ? 0.4f : 0.55f, s % 2 ? 0.4f : -0.4f, 4.0f,
               1.2f, 0.22f);
  }
  playPhrase(lead, song, 8, tune, fluteP, 0.9f, 0.0f, 700);
  playPhrase(lead, song, 12, tuneB, fluteP, 0.9f, 0.0f, 800);
  // The position comes from bar 16 plus the beat, up to beat 31. n.length is not passed on: these
  // bells all get the same final value, 0.7.
  for (const Note& n : counter) playBell(keys, song.at(16, n.beat), n.midi, 0.6f, 0.15f, 3.5f, 2.2f, 0.7f);
  // Takes each chord's third tone two octaves up, for example 69 to 93 over d.
  for (int bar = 24; bar < 28; ++bar)  // sparse chimes in the breakdown
    playBell(keys, song.at(bar, 0), bars[bar].tones[2] + 24, 0.45f, -0.2f, 3.5f, 2.0f, 0.9f);

  // No kicks are recorded in the breakdown, so the pad stays level there.
  duck(pad, kicks, 0.3f, 0.12f);
  Track mix(len, true);
  mix.mix(drums, 0.8f);
  mix.mix(bass, 1.0f);
  mix.mix(pad, 1.6f);
  mix.mix(keys, 0.55f);
  mix.mix(lead, 2.4f);
  // Keys echo after 0.75 beats and the lead after 0.5, so their repeats fall on different
  // sixteenths.
  delayInto(keys, room, song.beatSeconds() * 0.75, 0.4f, 0.3f, 0.2f);
  delayInto(lead, room, song.beatSeconds() * 0.5, 0.3f, 0.2f);
  Track verbSend(len, true);
  verbSend.mix(pad, 0.8f);
  verbSend.mix(lead, 1.2f);
  verbSend.mix(keys, 0.5f);
  verbSend.mix(drums, 0.1f);
  reverbInto(verbSend, room, 0.8f, 0.3f, 1.0f);
  mix.mix(room, 1.0f);
  master(mix, -15.5f, -2.0f);
  return mix;
}

// ---------------------------------------------------------------------------------------------
// Maggots: the hell world, E phrygian, grinding half-time.

Track makeMaggots() {
  const Song song(96.0, 24);
  const Chord em{28, {52, 55, 59}}, f{29, {53, 57, 60}}, c{36, {52, 55, 60}}, b{35, {54, 59, 63}},
      am{33, {52, 57, 60}};
  // 2 * 8 + 8 = 24 bars. The first eight-bar pattern serves the opening and the motif, the last
  // line the wail.
  std::vector<Chord> bars;
  for (int k = 0; k < 2; ++k) bars.insert(bars.end(), {em, em, f, em, em, em, c, b});
  bars.insert(bars.end(), {am, am, em, em, f, f, b, b});

  // Eight bars from bar 8. The optional fourth value is the bend; notes without it start on pitch.
  const Phrase motif = {{0, 1.5, 71, -2}, {1.5, 0.5, 72}, {2, 2, 71},     {4, 1, 74},      {5, 1, 72},
                        {6, 1, 71},       {7, 1, 70},     {8, 2, 72, -1}, {10, 1, 71},     {11, 1, 69},
                        {12, 3, 64, -2},  {15, 1, 67},    {16, 1.5, 71},  {17.5, 0.5, 72}, {18, 2, 76, -2},
                        {20, 1, 74},      {21, 1, 72},    {22, 2, 71},    {24, 1, 72},     {25, 1, 71},
                        {26, 2, 67},      {28, 2, 66},    {30, 2, 63}};
  // Eight bars from bar 16, written over the am, em, f and b pairs; its last note ends at beat 32,
  // the end of the song.
  const Phrase wail = {{0, 2, 76, -2},  {2, 1, 74},     {3, 1, 72},     {4, 3, 69},  {7, 1, 72},
                       {8, 1.5, 71},    {9.5, 0.5, 72}, {10, 2, 71},    {12, 2, 67}, {14, 2, 64},
                       {16, 2, 77, -2}, {18, 1, 76},    {19, 1, 72},    {20, 3, 69}, {23, 1, 72},
                       {24, 2, 75, -1}, {26, 2, 78},    {28, 4, 71, -2}};

  const double len = song.seconds();
  Track drums(len, true), bass(len, true), drone(len, true), choir(len, true), lead(len, true),
      bells(len, true), room(len, true);
  const Patch bassP = grindBassPatch(), leadP = screamLeadPatch(), choirP = choirPatch(),
              droneP = dronePatch();
  // Sixteenth chug pattern of the riff: 1 = hit on the root, 2 = the flat second above.
  static const int riff[16] = {1, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1, 0, 2, 1, 0};

  for (int bar = 0; bar < 24; ++bar) {
    const Chord& ch = bars[bar];
    const bool heavy = bar >= 16;
    // These kicks are not recorded, as nothing is ducked in this track.
    for (double k : {0.0, 1.75, 2.5}) kick(drums, song.at(bar, k), 1.0f, 1.2f);
    // The extra kicks avoid beats 0, 1.75 and 2.5, so no kick is doubled.
    if (heavy)
      for (double k : {0.75, 3.0, 3.25, 3.5}) kick(drums, song.at(bar, k), 0.8f, 1.2f);
    // A single backbeat on beat 2 makes the bar feel half as fast as the tempo.
    snare(drums, song.at(bar, 2), 0.95f, 0.0f, 1.6f);
    for (int s = 0; s < 8; ++s) hat(drums, song.at(bar, s * 0.5), s % 2 ? 0.3f : 0.45f, false, -0.3f);
    if (bar % 8 == 0) crash(drums, song.at(bar, 0), 0.8f, 0.4f);
    // Four toms on the last beat of every eighth bar, stepping down through 50, 46, 42 and 38
    // while they pan across.
    if (bar % 8 == 7)
      for (int s = 0; s < 4; ++s)
        tom(drums, song.at(bar, 3 + s * 0.25), 0.8f, 50.0f - 4 * s, 0.5f - 0.3f * s);

    for (int s = 0; s < 16; ++s) {
      if (!riff[s]) continue;
      // A 2 in the riff raises the note in odd bars alone; in even bars it plays the root like a
      // 1. Over em, step 13 gives 28 in bar 0 and 29 in bar 1.
      const float note = ch.bass + (riff[s] == 2 && bar % 2 == 1 ? 1.0f : 0.0f);
      playNote(bass, bassP, song.at(bar, s * 0.25), 0.18 * song.beatSeconds(), note, s % 4 == 0 ? 1.0f : 0.8f,
               0.0f, bar * 16 + s);
    }
    if (bar % 2 == 0) {
      playBell(bells, song.at(bar, 0), 40.0f, 0.7f, -0.3f, 1.41f, 3.0f, 1.6f);
      // Bars with bar % 8 == 6 are even, so this second bell can sit inside the even-bar branch.
      if (bar % 8 == 6) playBell(bells, song.at(bar, 2), 46.0f, 0.5f, 0.3f, 1.41f, 3.0f, 1.4f);
    }
    if (bar >= 8)
      for (float tone : ch.tones)
        playNote(choir, choirP, song.at(bar, 0), 3.9 * song.beatSeconds(), tone, 0.8f, 0.0f, bar * 11 + tone);
  }
  // Six blocks of four bars cover all 24, so the block count has to follow the song's length.
  // Notes fill their blocks completely, and the two pitches hold whatever the chord above them.
  for (int block = 0; block < 6; ++block)  // a droning floor of E and B, four bars at a time
    for (float n : {28.0f, 35.0f})
      playNote(drone, droneP, song.at(block * 4, 0), 16 * song.beatSeconds(), n, 0.8f, 0.0f, block * 2 + n);
  playPhrase(lead, song, 8, motif, leadP, 0.9f, 0.1f, 900);
  playPhrase(lead, song, 16, wail, leadP, 0.95f, 0.1f, 1000);

  Track mix(len, true);
  mix.mix(drums, 0.6f);
  mix.mix(bass, 1.8f);
  mix.mix(drone, 0.7f);
  mix.mix(choir, 1.0f);
  mix.mix(lead, 1.6f);
  mix.mix(bells, 0.6f);
  // 1.5 beats is about 0.94 s at this tempo.
  delayInto(lead, room, song.beatSeconds() * 1.5, 0.35f, 0.4f, 0.5f);
  // Bass and drone are left out of the reverb send and reach the mix dry.
  Track verbSend(len, true);
  verbSend.mix(choir, 0.8f);
  verbSend.mix(lead, 0.8f);
  verbSend.mix(bells, 0.6f);
  verbSend.mix(drums, 0.15f);
  reverbInto(verbSend, room, 0.9f, 0.6f, 1.0f);
  mix.mix(room, 1.0f);
  master(mix, -14.0f, -2.0f);
  return mix;
}

// ---------------------------------------------------------------------------------------------
// Jingle, game over, effects.

Track makeJingle() {
  // A one-shot: both tracks pass false instead of true, so they are not rendered as loops. The
  // same goes for the game over and the effects below.
  Track t(2.0, false), room(2.0, false);
  const Patch pluck = pluckPatch();
  // Works on a copy of the pad patch, turned from a slow swell into a quick hit by shorter
  // envelopes.
  Patch stab = padPatch(2600.0f);
  stab.amp = {0.005f, 0.4f, 0.6f, 0.6f};
  stab.filterEnv = {0.002f, 0.35f, 0.2f, 0.5f};
  stab.envOctaves = 1.5f;
  stab.gain = 0.18f;
  // Everything before 0.32 s is build-up. The riser lasts that long, and the four run notes, 0.08
  // s apart, end in the chord, bass, kick and crash at 0.32. Moving the hit means moving all of
  // these.
  riser(t, 0.0, 0.32, 0.4f);
  const float run[4] = {69, 73, 76, 81};
  for (int k = 0; k < 4; ++k) playNote(t, pluck, 0.08 * k, 0.07, run[k], 0.9f, -0.3f + 0.2f * k, k);
  for (float n : {57.0f, 64.0f, 69.0f, 73.0f, 76.0f}) playNote(t, stab, 0.32, 0.8, n, 0.9f, 0.0f, 10 + n);
  playNote(t, bassPatch(300.0f, 0.2f), 0.32, 0.8, 33, 1.0f, 0.0f, 20);
  kick(t, 0.32, 1.0f);
  crash(t, 0.32, 0.6f, 0.2f);
  playBell(t, 0.32, 88, 0.5f, 0.4f, 3.5f, 2.0f, 0.35f);
  playBell(t, 0.45, 93, 0.4f, -0.4f, 3.5f, 2.0f, 0.3f);
  // The dry sound is itself the reverb's input, and the result goes to `room` first, so the reverb
  // does not feed on its own output.
  reverbInto(t, room, 0.7f, 0.4f, 0.5f);
  t.mix(room, 1.0f);
  master(t, -15.0f, -2.0f);
  return t;
}

Track makeGameOver() {
  Track t(4.0, false), room(4.0, false);
  Patch lead = flutePatch();
  lead.oscs = {{Wave::Square, 0, 0, 0.6f, 0.5f}, {Wave::Triangle, 0, 0, 1.0f}};
  lead.cutoff = 1500.0f;
  lead.vibratoCents = 30.0f;
  lead.gain = 0.3f;
  const Patch pad = padPatch(1100.0f);
  const Patch bass = roundBassPatch();
  // Times here are in seconds, not beats, because no Song is involved.
  struct Step {
    double at, length;
    float melody, bassNote;
    std::vector<float> chord;
  };
  // The melody falls 76, 74, 72, 71, 69 and rests on the longest step. That one ends at 3.4 s and
  // leaves 0.6 s of the track for the release and the reverb.
  const std::vector<Step> steps = {{0.0, 0.45, 76, 45, {57, 60, 64}},
                                   {0.5, 0.45, 74, 47, {55, 59, 62}},
                                   {1.0, 0.45, 72, 41, {53, 57, 60}},
                                   {1.5, 0.55, 71, 40, {52, 56, 59}},
                                   {2.1, 1.3, 69, 33, {57, 60, 64}}};
  for (const Step& s : steps) {
    playNote(t, lead, s.at, s.length, s.melody, 0.9f, 0.0f, 30);
    playNote(t, bass, s.at, s.length, s.bassNote, 0.9f, 0.0f, 31);
    for (float n : s.chord) playNote(t, pad, s.at, s.length, n, 0.7f, 0.0f, 32 + n);
  }
  // Both hits share the last step's start of 2.1 s and have to move with it.
  tom(t, 2.1, 0.8f, 38.0f);
  crash(t, 2.1, 0.3f);
  reverbInto(t, room, 0.8f, 0.5f, 0.8f);
  t.mix(room, 1.0f);
  master(t, -16.0f, -2.0f);
  return t;
}

Track makePowerUp() {
  Track t(0.55, false), room(0.55, false);
  Patch chip;
  chip.oscs = {{Wave::Square, 0, 0, 1.0f, 0.25f}, {Wave::Square, 12, 5, 0.3f, 0.5f}};
  chip.amp = {0.002f, 0.08f, 0.5f, 0.06f};
  chip.cutoff = 6000.0f;
  chip.gain = 0.3f;
  const float run[4] = {84, 88, 91, 96};
  // Notes start 0.05 s apart but last 0.07 s, so neighbours overlap and the run sounds joined.
  for (int k = 0; k < 4; ++k) playNote(t, chip, 0.05 * k, 0.07, run[k], 0.8f + 0.05f * k, 0.0f, k);
  // Lands with the last run note, at 0.05 * 3 = 0.15 s, on the same pitch, 96.
  playBell(t, 0.15, 96, 0.6f, 0.0f, 3.5f, 1.5f, 0.09f);
  reverbInto(t, room, 0.5f, 0.3f, 0.5f);
  t.mix(room, 1.0f);
  master(t, -14.0f, -2.0f);
  return t;
}

Track makeHit() {
  Track t(0.4, false);
  kick(t, 0.0, 1.0f, 1.6f);
  snare(t, 0.0, 0.9f, 0.0f, 0.6f);
  Patch crunch;
  crunch.oscs = {{Wave::Square, 0, 0, 1.0f, 0.4f}, {Wave::Noise, 0, 0, 0.4f}};
  crunch.amp = {0.001f, 0.06f, 0.2f, 0.06f};
  crunch.cutoff = 1200.0f;
  crunch.drive = 0.9f;
  crunch.gain = 0.5f;
  // The bend lasts as long as the note, so the pitch falls all the way through, from 33 + 14 = 47
  // down to 33.
  playNote(t, crunch, 0.0, 0.12, 33, 1.0f, 0.0f, 40, NoteShape{14.0f, 0.12f});
  master(t, -13.0f, -2.0f);
  return t;
}

Track makeBoostUp() {
  Track t(0.75, false), room(0.75, false);
  Patch sweep;
  sweep.oscs = {{Wave::Saw, 0, 0, 1.0f}, {Wave::Saw, 7, 0, 0.5f}};
  sweep.unison = 3;
  sweep.unisonCents = 18.0f;
  sweep.stereoWidth = 0.8f;
  sweep.amp = {0.05f, 0.5f, 0.9f, 0.1f};
  // The first time, 0.55, equals the length of the note and of its slide.
  sweep.filterEnv = {0.55f, 0.1f, 1.0f, 0.1f};
  sweep.cutoff = 350.0f;
  sweep.envOctaves = 4.0f;
  sweep.resonance = 0.5f;
  sweep.gain = 0.3f;
  // Starts 36 semitones below, at 45, and climbs three octaves to 81 in 0.55 s. The riser ends at
  // that moment and the two bells mark the arrival, so these times belong together.
  playNote(t, sweep, 0.0, 0.55, 81, 1.0f, 0.0f, 50, NoteShape{-36.0f, 0.55f});
  riser(t, 0.0, 0.55, 0.5f);
  playBell(t, 0.55, 88, 0.5f, -0.3f, 3.5f, 1.8f, 0.08f);
  playBell(t, 0.55, 93, 0.45f, 0.3f, 3.5f, 1.8f, 0.07f);
  reverbInto(t, room, 0.5f, 0.3f, 0.4f);
  t.mix(room, 1.0f);
  master(t, -14.0f, -2.0f);
  return t;
}

// ---------------------------------------------------------------------------------------------
// The title's loop and the two driving loops.

// Title: a slow, quiet A minor pad with sparse bells, 72 BPM, 8 bars (about 27 s loop).
Track makeTitle() {
  const Song song(72.0, 8);
  const double len = song.seconds();
  Track pad(len, true), bells(len, true), room(len, true);
  const Chord am{33, {57, 60, 64, 69}}, f{29, {57, 60, 65, 69}}, c{36, {55, 60, 64, 67}},
      g{31, {55, 59, 62, 67}};
  // Eight entries, one for each bar of the loop below; bellNotes is indexed the same way.
  const Chord bars[8] = {am, f, c, g, am, f, g, g};
  // Both patches are local copies with slower envelopes, so the chords swell in without touching
  // the other tracks.
  Patch padP = padPatch(900.0f);
  padP.amp = {1.2f, 1.0f, 0.8f, 1.5f};
  Patch bassP = roundBassPatch();
  bassP.amp = {0.4f, 0.8f, 0.7f, 0.8f};
  // Two notes per bar, for beats 1 and 2.5.
  const float bellNotes[8][2] = {{76, 81}, {77, 72}, {79, 76}, {74, 79},
                                 {76, 84}, {77, 81}, {79, 74}, {83, 79}};
  for (int bar = 0; bar < 8; ++bar) {
    const Chord& ch = bars[bar];
    for (float tone : ch.tones)
      playNote(pad, padP, song.at(bar, 0), 3.8 * song.beatSeconds(), tone, 0.7f, 0.0f, 700 + bar * 13 + tone);
    // The bass is written into the pad track, so it shares the pad's mix level and reverb send.
    playNote(pad, bassP, song.at(bar, 0), 3.6 * song.beatSeconds(), ch.bass + 12, 0.5f, 0.0f, 800 + bar);
    playBell(bells, song.at(bar, 1.0), bellNotes[bar][0], 0.35f, -0.3f, 3.5f, 1.2f, 0.9f);
    playBell(bells, song.at(bar, 2.5), bellNotes[bar][1], 0.25f, 0.3f, 3.5f, 1.2f, 0.8f);
  }
  Track mix(len, true);
  mix.mix(pad, 1.6f);
  mix.mix(bells, 1.0f);
  delayInto(bells, room, song.beatSeconds() * 0.75, 0.4f, 0.5f);
  Track verbSend(len, true);
  verbSend.mix(pad, 1.0f);
  verbSend.mix(bells, 1.2f);
  reverbInto(verbSend, room, 0.85f, 0.5f, 1.0f);
  mix.mix(room, 1.0f);
  master(mix, -21.0f, -4.0f);
  return mix;
}

// White noise, low-passed circularly: the filter runs two laps and keeps the second, so the
// noise runs on without a seam when the loop repeats.
std::vector<float> loopedNoise(long frames, float smoothing, uint32_t seed) {
  // The same seed gives the same noise on every run. A larger `smoothing`, up to 1, lets more high
  // frequencies through: Boost uses 0.35 for its hiss and 0.06 for its body.
  std::vector<float> white(frames), out(frames);
  for (float& v : white) {
    // The unsigned product wraps modulo 2^32, which is well defined and part of the generator. The
    // upper 24 bits, divided by 2^23 and lowered by 1, give values from -1 up to just under 1.
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  }
  float low = 0.0f;
  // Lap 0 merely settles the filter. Lap 1 therefore starts from the state left by the last
  // sample, and out[0] follows out[frames - 1] as any other sample follows its neighbour; with a
  // single lap the loop would start from silence and click.
  for (int lap = 0; lap < 2; ++lap)
    for (long i = 0; i < frames; ++i) {
      low += smoothing * (white[i] - low);
      if (lap == 1) out[i] = low;
    }
  return out;
}

// Engine: a ship's drive at 55 Hz, a 2 s loop whose every partial and wobble fits a whole number
// of times, so it loops without a seam; the game plays it faster and louder as the ship speeds up.
Track makeEngine() {
  Track t(2.0, true);
  const long n = t.frames();
  const std::vector<float> rumble = loopedNoise(n, 0.04f, 91u);
  // In 2 s this makes 110 cycles, and the sub-octave at half the frequency makes 55. A new value
  // has to keep the sub-octave's count whole as well.
  const double base = 55.0;
  for (long i = 0; i < n; ++i) {
    // Computed afresh from the index, so no rounding error builds up towards the loop point.
    const double time = static_cast<double>(i) / kSampleRate;
    double v = 0.0;
    // A dark saw: partials falling off above the eighth.
    for (int k = 1; k <= 24; ++k) v += std::sin(6.283185307 * base * k * time) / k * std::exp(-k / 8.0);
    v += 0.7 * std::sin(6.283185307 * base * 0.5 * time);                 // the sub-octave
    const double throb = 0.8 + 0.2 * std::sin(6.283185307 * 4.0 * time);  // 4 Hz, 8 times a loop
    // The rumble is added after the throb, so it stays steady while the tone pulses between 0.6
    // and 1.
    const float sample = static_cast<float>(0.5 * v * throb) + 1.5f * rumble[i];
    t.left[i] = sample;
    t.right[i] = sample;
  }
  master(t, -14.0f, -3.0f);
  return t;
}

// Boost: a rushing jet, bright noise over a fifth that flutters at 8 Hz; a 2 s loop.
Track makeBoost() {
  Track t(2.0, true);
  const long n = t.frames();
  // Two noises with different seeds, so the bright and the dark layer are not copies of each
  // other.
  const std::vector<float> hiss = loopedNoise(n, 0.35f, 17u), body = loopedNoise(n, 0.06f, 23u);
  for (long i = 0; i < n; ++i) {
    const double time = static_cast<double>(i) / kSampleRate;
    // Swings between 0.5 and 1, 16 times in the loop.
    const double flutter = 0.75 + 0.25 * std::sin(6.283185307 * 8.0 * time);
    // 220, 330 and 440 Hz make 440, 660 and 880 cycles in 2 s, all whole numbers, so the tones
    // meet at the loop point.
    const double tone = std::sin(6.283185307 * 220.0 * time) + 0.6 * std::sin(6.283185307 * 330.0 * time) +
                        0.3 * std::sin(6.283185307 * 440.0 * time);
    const double v = flutter * (0.6 * hiss[i] + 2.0 * body[i] + 0.12 * tone);
    t.left[i] = static_cast<float>(v);
    // The right channel's level drifts between 0.8 and 1 once a second, twice per loop, which
    // gives the otherwise equal channels some movement.
    t.right[i] = static_cast<float>(v * (0.9 + 0.1 * std::sin(6.283185307 * 1.0 * time)));
  }
  master(t, -15.0f, -3.0f);
  return t;
}

// Pairs an output path, relative to the root, with the function that renders it; rendering happens
// when a worker calls `make`.
struct SoundJob {
  const char* path;
  std::function<Track()> make;
};

}  // namespace

// Renders and encodes all jobs on a few threads and returns true if every file succeeded. One
// failure does not stop the rest, and `written` receives all the paths whatever the outcome, so
// the return value has to be checked.
bool writeMusic(const std::string& root, FileList& written) {
  const std::vector<SoundJob> jobs = {
      {"Music/Background.mp3", makeBackground},
      {"Music/vellum.mp3", makeVellum},
      {"Music/maggots.mp3", makeMaggots},
      {"Music/Kestrel_short.mp3", makeJingle},
      {"Music/GameOver.mp3", makeGameOver},
      {"Music/PowerUp.mp3", makePowerUp},
      {"Music/Hit.mp3", makeHit},
      {"Music/BoostUp.mp3", makeBoostUp},
      {"Music/Title.mp3", makeTitle},
      {"Music/Engine.mp3", makeEngine},
      {"Music/Boost.mp3", makeBoost},
  };
  // Each file is independent; spread them over the cores. The results do not depend on order.
  std::vector<char> ok(jobs.size(), 0);
  // Index of the next unclaimed job. The atomic increment hands an index to one worker only, and a
  // free worker takes the next job at once, so long songs do not hold up short effects.
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // Results go to separate char elements, which threads may write at the same time; a
    // vector<bool> packs its flags together and would not allow that.
    for (size_t k; (k = next++) < jobs.size();)
      ok[k] = writeMp3(jobs[k].make(), root + "/" + jobs[k].path, 192);
  };
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1. At
  // most four songs are in memory and being rendered at once.
  const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread works too; with one core no thread is started.
  for (unsigned k = 1; k < cores; ++k) threads.emplace_back(worker);
  worker();
  // All workers have to finish before `ok` is read, and before the local data they hold by
  // reference goes away.
  for (auto& t : threads) t.join();
  bool all = true;
  for (char c : ok) all = all && c;
  // Filled here, after the join and in job order, so the list needs no lock and does not depend on
  // which thread finished first.
  for (const SoundJob& job : jobs) written.push_back(job.path);
  return all;
}

}  // namespace content
