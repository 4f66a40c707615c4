#include "base/Sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/ScratchRandom.h"

namespace SoundSystem {

// An MP3 file that opened and decoded its first frame header at start.
struct Stream {
  std::string path;  // absolute, so a later change of the working directory does not matter
};

// One handle per play: the voice the play started on and that play's number. Once the voice
// has ended or started another play, the numbers differ and the handle refers to nothing.
struct Channel {
  int voice;
  std::uint64_t play;
};

bool soundEnabled = true;
static Channel* lastMusic = nullptr;
static Channel* lastEffect = nullptr;

Channel* musicChannel() { return lastMusic; }
Channel* effectsChannel() { return lastEffect; }

namespace {

// What the sound uses of the audio libraries.
// clang-format off
#define VORTRACK_AUDIO_FUNCTIONS(X) \
  X(SDL_SetHint) \
  X(SDL_InitSubSystem) \
  X(SDL_QuitSubSystem) \
  X(SDL_NewAudioStream) \
  X(SDL_AudioStreamPut) \
  X(SDL_AudioStreamGet) \
  X(SDL_AudioStreamFlush) \
  X(SDL_AudioStreamAvailable) \
  X(SDL_FreeAudioStream) \
  X(SDL_MixAudioFormat) \
  X(Mix_OpenAudio) \
  X(Mix_QuerySpec) \
  X(Mix_SetPostMix) \
  X(Mix_CloseAudio) \
  X(snd_lib_error_set_handler)
// clang-format on

// The audio libraries (SDL_mixer with SDL, and ALSA) are opened when the sound starts rather than
// linked: loading them and the many libraries they bring would otherwise delay the window.
struct AudioLibraries {
#define VORTRACK_AUDIO_FUNCTION(name) decltype(&::name) name = nullptr;
  VORTRACK_AUDIO_FUNCTIONS(VORTRACK_AUDIO_FUNCTION)
#undef VORTRACK_AUDIO_FUNCTION
};
AudioLibraries audio;

// Opens the libraries once and looks up every function; false, with a line naming what is
// missing, when any is not there (the game then stays silent).
bool openAudioLibraries() {
  static bool tried = false, found = false;
  if (tried) return found;
  tried = true;
  const char* const files[] = {"libSDL2_mixer-2.0.so.0", "libasound.so.2"};
  void* libraries[2] = {};
  for (int i = 0; i < 2; ++i) {
    // Never closed: the audio thread and the mixer's hooks live as long as the process.
    libraries[i] = dlopen(files[i], RTLD_NOW | RTLD_LOCAL);
    if (libraries[i] == nullptr) {
      std::printf("No sound: %s\n", dlerror());
      return false;
    }
  }
  const auto look = [&](auto& function, const char* name) {
    void* address = dlsym(libraries[0], name);  // SDL_mixer's and SDL's
    if (address == nullptr) address = dlsym(libraries[1], name);
    if (address == nullptr) std::printf("No sound: the audio libraries have no %s\n", name);
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(address);
    return address != nullptr;
  };
  found = true;
#define VORTRACK_AUDIO_FUNCTION(name) found = look(audio.name, #name) && found;
  VORTRACK_AUDIO_FUNCTIONS(VORTRACK_AUDIO_FUNCTION)
#undef VORTRACK_AUDIO_FUNCTION
  return found;
}

constexpr int kVoiceCount = 10;
constexpr int kStreamCount = 9;

const char* const kStreamFiles[kStreamCount + 1] = {
    nullptr,
    "Music/Kestrel_short.mp3",
    "Music/Background.mp3",
    "Music/GameOver.mp3",
    "Music/PowerUp.mp3",
    "Music/Hit.mp3",
    "Music/BoostUp.mp3",
    "Music/Background.mp3",
    "Music/maggots.mp3",
    "Music/vellum.mp3",
};

// One of the ten channels. Shared with the audio thread: read and written under mixLock only.
struct Voice {
  bool busy = false;    // holds a play that has not ended, playing or paused
  bool paused = false;  // a paused voice is not mixed, so its decoder keeps its place
  bool loop = false;
  bool music = false;               // started by playMusic: plays at the music volume
  bool flushed = false;             // the decoder is done; what the converter holds is the rest
  bool producedSinceStart = false;  // a looping file that yields no samples must not spin
  std::uint64_t play = 0;           // number of the play it holds; higher is younger
  long sampleRate = 0;              // of the decoded stream, in Hz
  mpg123_handle* decoder = nullptr;
  SDL_AudioStream* converter = nullptr;  // decoded 16-bit PCM to the device's format and rate
};

// The ten channels, then the title loop's own voice, which pickVoice never hands out.
constexpr int kTitleVoice = kVoiceCount;
std::mutex mixLock;
Voice voices[kVoiceCount + 1];
Stream* streams[kStreamCount + 1] = {};
// Every handle ever given out. Handles are never freed before exit, so a caller's copy never
// dangles; each is 16 bytes and there is one per play.
std::deque<Channel> handles;
std::uint64_t playCount = 0;
// The mixer volumes (0 to SDL_MIX_MAXVOLUME) of music plays and of effect plays.
int musicMixVolume = SDL_MIX_MAXVOLUME;
int effectsMixVolume = SDL_MIX_MAXVOLUME;

int mixVolumeOf(const Voice& voice) { return voice.music ? musicMixVolume : effectsMixVolume; }

// A short loop held decoded (mono, 16-bit, at its file's rate) and played at a rate and level that
// glide to what the game asks. Shared with the audio thread: under mixLock only.
struct DriveLoop {
  std::vector<Sint16> samples;
  double fileRate = 0.0;
  double phase = 0.0;                            // in samples of the file
  float level = 0.0f, pitch = 1.0f;              // what plays now
  float targetLevel = 0.0f, targetPitch = 1.0f;  // what the game asked for last
};
DriveLoop engineLoop, boostLoop;
// Device frames mixed since the last driveSounds; past a quarter of a second the loops fade out.
long framesSinceDriveCall = 0;
Stream* titleStream = nullptr;

const char* const kTitleFile = "Music/Title.mp3";
const char* const kEngineFile = "Music/Engine.mp3";
const char* const kBoostFile = "Music/Boost.mp3";

// alsa-lib reports every step of a failed device search on standard error (eight lines when the
// machine has no sound card), although SDL only probes and a missing device merely means a silent
// game. While our audio subsystem is up, its messages go here and nowhere else; SDL still reports
// the failure itself through its return values.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

bool audioSubsystemUp = false;
bool deviceOpen = false;
int deviceRate = 0;
Uint16 deviceFormat = AUDIO_S16SYS;
int deviceChannels = 2;

// A decoder positioned at the start of `path`, set to give signed 16-bit samples at the file's
// own rate and channel count; null when the file is missing or is not an MP3 stream.
mpg123_handle* openDecoder(const std::string& path, long* rate, int* channels) {
  int error = MPG123_OK;
  mpg123_handle* decoder = mpg123_new(nullptr, &error);
  if (decoder == nullptr) return nullptr;
  int encoding = 0;
  // Quiet: a broken file must not print anything.
  if (mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0) != MPG123_OK ||
      mpg123_open(decoder, path.c_str()) != MPG123_OK ||
      mpg123_getformat(decoder, rate, channels, &encoding) != MPG123_OK || *rate <= 0 || *channels < 1 ||
      *channels > 2 || mpg123_format_none(decoder) != MPG123_OK ||
      mpg123_format(decoder, *rate, *channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
    mpg123_delete(decoder);
    return nullptr;
  }
  return decoder;
}

Stream* openStream(const char* file) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(file, error);
  if (error) return nullptr;
  long rate = 0;
  int channels = 0;
  mpg123_handle* probe = openDecoder(path.string(), &rate, &channels);
  if (probe == nullptr) return nullptr;
  mpg123_delete(probe);
  return new Stream{path.string()};
}

void freeDecoding(mpg123_handle* decoder, SDL_AudioStream* converter) {
  if (decoder != nullptr) mpg123_delete(decoder);
  if (converter != nullptr) audio.SDL_FreeAudioStream(converter);
}

// Under mixLock.
Voice* live(const Channel* channel) {
  if (channel == nullptr || channel->voice < 0 || channel->voice >= kVoiceCount) return nullptr;
  Voice& voice = voices[channel->voice];
  return voice.busy && voice.play == channel->play ? &voice : nullptr;
}

// Under mixLock. A free voice; else the oldest paused one that neither slot holds, since no
// caller can resume it any more; else -1. A voice that still plays is never taken.
int pickVoice() {
  for (int i = 0; i < kVoiceCount; ++i)
    if (!voices[i].busy) return i;
  const Voice* music = live(lastMusic);
  const Voice* effects = live(lastEffect);
  int oldest = -1;
  for (int i = 0; i < kVoiceCount; ++i) {
    const Voice& voice = voices[i];
    if (!voice.paused || &voice == music || &voice == effects) continue;
    if (oldest < 0 || voice.play < voices[oldest].play) oldest = i;
  }
  return oldest;
}

// Audio thread, under mixLock: decodes the next piece of the voice's file into its converter,
// rewinding at the end of a looping track.
void decodeMore(Voice& voice) {
  static unsigned char pcm[16384];
  size_t bytes = 0;
  const int result = mpg123_read(voice.decoder, pcm, sizeof pcm, &bytes);
  if (bytes > 0) {
    if (audio.SDL_AudioStreamPut(voice.converter, pcm, static_cast<int>(bytes)) != 0) {
      voice.busy = false;
      return;
    }
    voice.producedSinceStart = true;
  }
  if (result == MPG123_OK || result == MPG123_NEW_FORMAT) return;
  // The end of the file, or damage the decoder cannot get past.
  if (result == MPG123_DONE && voice.loop && voice.producedSinceStart &&
      mpg123_seek(voice.decoder, 0, SEEK_SET) >= 0) {
    voice.producedSinceStart = false;
    return;
  }
  audio.SDL_AudioStreamFlush(voice.converter);
  voice.flushed = true;
}

// Audio thread, under mixLock: adds `length` bytes of the voice to the device buffer; marks the
// voice ended once its file and converter are drained.
void mixVoice(Voice& voice, Uint8* out, int length) {
  static Uint8 converted[8192];
  int done = 0;
  int idle = 0;  // decode rounds without output; a resampler needs a few, a broken file many
  while (done < length && voice.busy) {
    const int wanted = std::min(length - done, static_cast<int>(sizeof converted));
    const int got = audio.SDL_AudioStreamGet(voice.converter, converted, wanted);
    if (got < 0) {
      voice.busy = false;
    } else if (got > 0) {
      // A silent voice still drains its stream, so it keeps its place in the track.
      audio.SDL_MixAudioFormat(out + done, converted, deviceFormat, static_cast<Uint32>(got),
                               mixVolumeOf(voice));
      done += got;
      idle = 0;
    } else if (voice.flushed || ++idle > 64) {
      voice.busy = false;
    } else {
      decodeMore(voice);
    }
  }
}

// SDL_mixer's post-mix hook, on the audio thread: every channel is ours, at the music or the
// effects volume.
// Audio thread, under mixLock: adds `frames` device frames of a drive loop at the effects volume,
// its level and rate gliding towards their targets (a full swing of the level in 60 ms).
void mixLoop(DriveLoop& loop, Uint8* out, int frames) {
  if (loop.samples.empty() || deviceFormat != AUDIO_S16SYS) return;
  if (loop.level <= 0.0f && loop.targetLevel <= 0.0f) return;
  static Sint16 rendered[4096];
  const float levelStep = 1.0f / (0.06f * static_cast<float>(deviceRate));
  const float pitchStep = 4.0f / (0.1f * static_cast<float>(deviceRate));
  const double size = static_cast<double>(loop.samples.size());
  const double fileStep = loop.fileRate / deviceRate;
  const int perChunk = static_cast<int>(sizeof rendered / sizeof rendered[0]) / deviceChannels;
  for (int done = 0; done < frames;) {
    const int count = std::min(frames - done, perChunk);
    for (int i = 0; i < count; ++i) {
      loop.level += std::clamp(loop.targetLevel - loop.level, -levelStep, levelStep);
      loop.pitch += std::clamp(loop.targetPitch - loop.pitch, -pitchStep, pitchStep);
      const size_t at = static_cast<size_t>(loop.phase);
      const double part = loop.phase - static_cast<double>(at);
      const double a = loop.samples[at], b = loop.samples[(at + 1) % loop.samples.size()];
      const double value = (a + (b - a) * part) * loop.level;
      const Sint16 sample = static_cast<Sint16>(std::clamp(value, -32768.0, 32767.0));
      for (int c = 0; c < deviceChannels; ++c) rendered[i * deviceChannels + c] = sample;
      loop.phase += fileStep * loop.pitch;
      while (loop.phase >= size) loop.phase -= size;
    }
    const int bytes = count * deviceChannels * static_cast<int>(sizeof(Sint16));
    audio.SDL_MixAudioFormat(out + done * deviceChannels * sizeof(Sint16), reinterpret_cast<Uint8*>(rendered),
                             deviceFormat, static_cast<Uint32>(bytes), effectsMixVolume);
    done += count;
  }
}

void mixVoices(void*, Uint8* stream, int length) {
  std::lock_guard<std::mutex> lock(mixLock);
  for (Voice& voice : voices)
    if (voice.busy && !voice.paused) mixVoice(voice, stream, length);
  const int frames = length / (SDL_AUDIO_BITSIZE(deviceFormat) / 8 * deviceChannels);
  framesSinceDriveCall += frames;
  if (framesSinceDriveCall > deviceRate / 4) engineLoop.targetLevel = boostLoop.targetLevel = 0.0f;
  mixLoop(engineLoop, stream, frames);
  mixLoop(boostLoop, stream, frames);
}

// The whole of a short MP3 decoded to mono; false when it does not open or holds no sound.
bool decodeLoop(const char* file, DriveLoop& loop) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(file, error);
  long rate = 0;
  int channels = 0;
  mpg123_handle* decoder = error ? nullptr : openDecoder(path.string(), &rate, &channels);
  if (decoder == nullptr) return false;
  std::vector<Sint16> pcm(8192);
  std::vector<Sint16> mono;
  for (;;) {
    size_t bytes = 0;
    const int result =
        mpg123_read(decoder, reinterpret_cast<unsigned char*>(pcm.data()), pcm.size() * 2, &bytes);
    const size_t frames = bytes / 2 / static_cast<size_t>(channels);
    for (size_t i = 0; i < frames; ++i) {
      int sum = 0;
      for (int c = 0; c < channels; ++c) sum += pcm[i * channels + c];
      mono.push_back(static_cast<Sint16>(sum / channels));
    }
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
  }
  mpg123_delete(decoder);
  if (mono.size() < 2) return false;
  loop = DriveLoop{};
  loop.samples = std::move(mono);
  loop.fileRate = static_cast<double>(rate);
  return true;
}

// Starts stream `id` on a voice; the new handle, or null when nothing started.
bool startOnVoice(const Stream* stream, bool loop, bool music, int reserved, Channel** handle);

Channel* start(int id, bool loop, bool music) {
  Channel* handle = nullptr;
  startOnVoice(sound(id), loop, music, -1, &handle);
  return handle;
}

// Starts `stream` on the voice `reserved`, or on one pickVoice gives when it is -1; a handle for
// the play when `handle` is not null. False when nothing started.
bool startOnVoice(const Stream* stream, bool loop, bool music, int reserved, Channel** handle) {
  if (!soundEnabled || !deviceOpen || stream == nullptr) return false;
  long rate = 0;
  int channels = 0;
  mpg123_handle* decoder = openDecoder(stream->path, &rate, &channels);
  if (decoder == nullptr) return false;
  SDL_AudioStream* converter =
      audio.SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), static_cast<int>(rate),
                               deviceFormat, static_cast<Uint8>(deviceChannels), deviceRate);
  if (converter == nullptr) {
    mpg123_delete(decoder);
    return false;
  }

  bool started = false;
  {
    std::lock_guard<std::mutex> lock(mixLock);
    const int index = reserved >= 0 ? reserved : pickVoice();
    if (index >= 0) {
      Voice& voice = voices[index];
      std::swap(voice.decoder, decoder);  // the previous play's decoding is freed below
      std::swap(voice.converter, converter);
      voice.busy = true;
      voice.paused = false;
      voice.loop = loop;
      voice.music = music;
      voice.flushed = false;
      voice.producedSinceStart = false;
      voice.play = ++playCount;
      voice.sampleRate = rate;
      started = true;
      if (handle != nullptr) {
        handles.push_back(Channel{index, voice.play});
        *handle = &handles.back();
      }
    }
  }
  freeDecoding(decoder, converter);
  return started;
}

}  // namespace

void init() {
  release();
  // The sound server's client library draws from rand() while it connects (as many draws as
  // its search takes), which must not change the seeded track that follows.
  const ScratchRandomSequence libraryDraws;
  soundEnabled = openAudioLibraries();
  if (!soundEnabled) return;
  // The audio subsystem alone; Ctrl-C and the window stay GLFW's business.
  audio.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  audio.snd_lib_error_set_handler(dropAlsaMessage);
  if (audio.SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    audio.snd_lib_error_set_handler(nullptr);
    soundEnabled = false;
    return;
  }
  audioSubsystemUp = true;
  if (audio.Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    soundEnabled = false;
    return;
  }
  deviceOpen = true;
  audio.Mix_QuerySpec(&deviceRate, &deviceFormat, &deviceChannels);
  audio.Mix_SetPostMix(mixVoices, nullptr);

  // A file that does not open as MP3 costs its own sound only, and says so.
  for (int id = 1; id <= kStreamCount; ++id) {
    streams[id] = openStream(kStreamFiles[id]);
    if (streams[id] == nullptr)
      std::printf("Cannot play %s: it cannot be opened or is not an MP3 stream; that sound stays silent\n",
                  kStreamFiles[id]);
  }
  titleStream = openStream(kTitleFile);
  if (titleStream == nullptr)
    std::printf("Cannot play %s: it cannot be opened or is not an MP3 stream; that sound stays silent\n",
                kTitleFile);
  for (const auto& [file, loop] : {std::pair{kEngineFile, &engineLoop}, std::pair{kBoostFile, &boostLoop}})
    if (!decodeLoop(file, *loop))
      std::printf("Cannot play %s: it cannot be opened or is not an MP3 stream; that sound stays silent\n",
                  file);
  framesSinceDriveCall = 0;
  std::fflush(stdout);
}

void release() {
  if (deviceOpen) {
    audio.Mix_SetPostMix(nullptr, nullptr);
    audio.Mix_CloseAudio();
    deviceOpen = false;
  }
  // The audio thread has stopped: no lock is needed from here on.
  for (Voice& voice : voices) {
    freeDecoding(voice.decoder, voice.converter);
    voice = Voice{};
  }
  for (Stream*& stream : streams) {
    delete stream;
    stream = nullptr;
  }
  delete titleStream;
  titleStream = nullptr;
  engineLoop = DriveLoop{};
  boostLoop = DriveLoop{};
  if (audioSubsystemUp) {
    audio.SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioSubsystemUp = false;
    audio.snd_lib_error_set_handler(nullptr);  // alsa-lib's own printer again
  }
  lastMusic = nullptr;
  lastEffect = nullptr;
  soundEnabled = false;
}

Stream* sound(int id) { return id >= 1 && id <= kStreamCount ? streams[id] : nullptr; }

void playMusic(int id, bool loop) {
  if (Channel* channel = start(id, loop, true)) lastMusic = channel;
}

void playEffect(int id) {
  if (Channel* channel = start(id, false, false)) lastEffect = channel;
}

void setPaused(Channel* channel, bool paused) {
  std::lock_guard<std::mutex> lock(mixLock);
  if (Voice* voice = live(channel)) voice->paused = paused;
}

bool isPaused(Channel* channel) {
  std::lock_guard<std::mutex> lock(mixLock);
  const Voice* voice = live(channel);
  return voice != nullptr && voice->paused;
}

void setVolumes(int musicPercent, int effectsPercent) {
  auto mix = [](int percent) { return std::clamp(percent, 0, 100) * SDL_MIX_MAXVOLUME / 100; };
  std::lock_guard<std::mutex> lock(mixLock);
  musicMixVolume = mix(musicPercent);
  effectsMixVolume = mix(effectsPercent);
}

int mixVolume(Channel* channel) {
  std::lock_guard<std::mutex> lock(mixLock);
  const Voice* voice = live(channel);
  return voice != nullptr ? mixVolumeOf(*voice) : 0;
}

bool isPlaying(Channel* channel) {
  std::lock_guard<std::mutex> lock(mixLock);
  return live(channel) != nullptr;
}

double position(Channel* channel) {
  std::lock_guard<std::mutex> lock(mixLock);
  const Voice* voice = live(channel);
  if (voice == nullptr) return 0.0;
  const double decoded = static_cast<double>(mpg123_tell(voice->decoder)) / voice->sampleRate;
  const int frameBytes = SDL_AUDIO_BITSIZE(deviceFormat) / 8 * deviceChannels;
  const double buffered =
      static_cast<double>(audio.SDL_AudioStreamAvailable(voice->converter)) / frameBytes / deviceRate;
  return std::max(0.0, decoded - buffered);
}

void startTitleLoop() {
  if (titleLoopPlaying()) return;
  startOnVoice(titleStream, true, true, kTitleVoice, nullptr);
}

void stopTitleLoop() {
  std::lock_guard<std::mutex> lock(mixLock);
  voices[kTitleVoice].busy = false;  // its decoding is freed by the next start or by release
}

bool titleLoopPlaying() {
  std::lock_guard<std::mutex> lock(mixLock);
  return voices[kTitleVoice].busy;
}

namespace {
// The engine is flat out from here on; faster still only raises its pitch a little more.
constexpr float kFullSpeedKmh = 300.0f;
}  // namespace

float engineLevel(float speedKmh) {
  // Flat out it stays under the race music, which is mastered about as loud as the recording.
  const float t = std::clamp(speedKmh / kFullSpeedKmh, 0.0f, 1.0f);
  return 0.15f + 0.45f * t;
}

float enginePitch(float speedKmh) {
  const float t = std::clamp(speedKmh / kFullSpeedKmh, 0.0f, 1.25f);
  return 0.6f + 1.2f * t;
}

void driveSounds(float speedKmh, bool boosting) {
  std::lock_guard<std::mutex> lock(mixLock);
  framesSinceDriveCall = 0;
  engineLoop.targetLevel = engineLevel(speedKmh);
  engineLoop.targetPitch = enginePitch(speedKmh);
  boostLoop.targetLevel = boosting ? 0.45f : 0.0f;
  boostLoop.targetPitch = 0.9f + 0.2f * std::clamp(speedKmh / kFullSpeedKmh, 0.0f, 1.0f);
}

}  // namespace SoundSystem
