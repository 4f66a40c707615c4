#pragma once
// The game's music and sound effects: nine MP3 streams opened once at start, played on ten
// channels, two of which the game tracks (the music and the effects slot). A small layer of our
// own over SDL2_mixer: the mixer owns the audio device, each channel decodes its own stream
// with libmpg123 on the audio thread while it plays, so nothing is decoded ahead of time.
//
// What callers rely on: a started track plays to its end (or loops) on its own; starting a new
// track on a slot does not stop the channel that played before (pause it first where it must
// stop); a paused channel keeps its position; any call on a slot that holds nothing, or on a
// channel that has ended, is harmless; when soundEnabled is false nothing plays and nothing
// fails visibly. All functions are for the main thread.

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
struct Channel;  // a handle on one play of a stream; stays valid (and harmless) for the whole run

// False once anything in init failed, and after release; then nothing is played. Set by init
// and release.
extern bool soundEnabled;
// The channel started last with playMusic / playEffect; null until then and after release.
// Written only by those three (base/Sound.cpp); read by the screens that pause and resume them.
Channel* musicChannel();
Channel* effectsChannel();

// The first time, opens the audio libraries (SDL_mixer and ALSA), which the program does not
// link: without them sound stays off, with one line saying what is missing. Then opens the audio
// device with 10 channels and the nine streams in id order. A device that does
// not open disables sound for the run; a stream that does not open prints one line naming its
// file and stays null (only that sound is silent). Opening a stream only checks that the file
// decodes as MP3, so init stays fast whatever the tracks' length.
void init();
// Stops every channel, closes the streams and the audio device, and clears soundEnabled.
// Handles given out before stay harmless.
void release();
// The stream for ids 1 to 9; null for any other id or a stream that did not open (playing it
// then starts nothing).
Stream* sound(int id);
// Starts stream `id` on a free channel, remembered as the music channel, looping or not.
// A channel that still plays is never taken; when all ten are busy, the oldest paused channel
// that neither slot holds is reused, and failing that nothing starts and the slot stays as it was.
void playMusic(int id, bool loop);
// Starts stream `id` once on a free channel, remembered as the effects channel (same rules).
void playEffect(int id);
// Pauses or resumes a channel; harmless on null or a channel that has ended.
void setPaused(Channel* channel, bool paused);
// Whether a channel is paused; false for null or a channel that has ended.
bool isPaused(Channel* channel);
// How loud the plays of playMusic and those of playEffect are, in percent of the recording (0 is
// silent, 100 as recorded; other values are clamped). Takes effect at once, on what plays too.
void setVolumes(int musicPercent, int effectsPercent);
// The mixer volume a channel plays at now, 0 (silent) to 128 (as recorded); 0 for null or a
// channel that has ended.
int mixVolume(Channel* channel);
// Whether a channel still holds its play (playing or paused); false for null or once it ended.
bool isPlaying(Channel* channel);
// Seconds from the start of the stream to the sound the channel plays next (restarting at 0
// when a looping track wraps); 0 for null or a channel that has ended.
double position(Channel* channel);

// ---- The title's loop and the driving sounds ----
// Three plays of their own beside the ten channels (so they never take one from the streams
// above, nor are taken): the title loop "Music/Title.mp3" at the music volume, the engine
// "Music/Engine.mp3" and the boost "Music/Boost.mp3" at the effects volume. They are opened by
// init with the nine streams (a file that does not open is silent, with one line naming it) and
// touch neither slot above.

// Starts the title loop from its start unless it plays already; stopTitleLoop ends it at once.
void startTitleLoop();
void stopTitleLoop();
bool titleLoopPlaying();

// Tells the engine the ship's speed (km/h; below 0 counts as 0) and whether it boosts, once a
// frame while racing. The engine's level and pitch rise with the speed up to about 300 km/h
// (idle at rest, flat out there), the boost sound is heard while boosting; both glide to a new
// value within a few hundredths of a second. When no call has come for a quarter of a second of
// playing (the race paused, ended, or showing its score) both fade out by themselves, and the
// next call brings them back.
void driveSounds(float speedKmh, bool boosting);
// What the engine is asked for at a speed: its level (0.15 at rest to 0.6 flat out, times the
// effects volume) and its playback rate (0.6 at rest to 1.8 at 300 km/h; 1 plays the recording
// as it is).
float engineLevel(float speedKmh);
float enginePitch(float speedKmh);

}  // namespace SoundSystem
