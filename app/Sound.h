#pragma once
// The game's music and sound effects: nine MP3 streams opened once at start, played on two
// channel slots (music and effects). A small layer of our own over SDL2_mixer.
//
// What callers rely on: a started track plays to its end (or loops) on its own; starting a new
// track on a slot does not stop the channel that played before (pause it first where it must
// stop); a paused channel keeps its position; any call on a slot that holds nothing is
// harmless; when soundEnabled is false nothing plays and nothing fails visibly.

// The numbers of the nine streams; the worlds report their music by number.
enum SoundId {
  MenuJingle = 1,         // "Music/Kestrel_short.mp3"
  RaceStartMusic = 2,     // "Music/Background.mp3"
  GameOverMusic = 3,      // "Music/GameOver.mp3"
  PowerUpEffect = 4,      // "Music/PowerUp.mp3"
  HitEffect = 5,          // "Music/Hit.mp3"
  BoostUpEffect = 6,      // "Music/BoostUp.mp3"
  DefaultWorldMusic = 7,  // "Music/Background.mp3", a second independent stream
  HellWorldMusic = 8,     // "Music/maggots.mp3"
  BrightWorldMusic = 9,   // "Music/vellum.mp3"
};

namespace SoundSystem {

struct Stream;   // one opened sound file
struct Channel;  // one playing (or paused) instance of a stream

// False once anything in init failed; then nothing is ever played. Set by init.
extern bool soundEnabled;
// The channel started last with playMusic / playEffect; null until then.
extern Channel* musicChannel;
extern Channel* effectsChannel;

// Opens the back end with 10 channels and the nine streams in id order; the first failure
// disables sound for the run and leaves that stream and all later ones null.
void init();
// Closes the streams and the back end.
void release();
// The stream for ids 1 to 9; null for any other id or a stream that did not open.
Stream* sound(int id);
// Starts stream `id` on a free channel, remembered as the music channel, looping or not.
void playMusic(int id, bool loop);
// Starts stream `id` once on a free channel, remembered as the effects channel.
void playEffect(int id);
// Pauses or resumes a channel; harmless on null or a channel that has ended.
void setPaused(Channel* channel, bool paused);
// Whether a channel is paused; false for null or a channel that has ended.
bool isPaused(Channel* channel);

}  // namespace SoundSystem
