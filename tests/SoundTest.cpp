// The sound system against SDL's dummy and disk audio drivers, which play in real time, on short
// MP3s that the tests encode with LAME into a Music/ folder of their own.
#include <gtest/gtest.h>
#include <lame.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/Sound.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using SoundSystem::Channel;

// Not the device's rate, so every play goes through the resampler.
constexpr int kFixtureRate = 22050;

// `seconds` of a sine at `hertz`, mono, with the LAME tag that gives the exact length.
void writeTone(const fs::path& path, double seconds, double hertz) {
  const int samples = static_cast<int>(seconds * kFixtureRate);
  std::vector<short> pcm(samples);
  for (int i = 0; i < samples; ++i)
    pcm[i] = static_cast<short>(12000.0 * std::sin(6.283185307 * hertz * i / kFixtureRate));
  lame_global_flags* lame = lame_init();
  lame_set_in_samplerate(lame, kFixtureRate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 32);
  ASSERT_EQ(lame_init_params(lame), 0);
  std::vector<unsigned char> mp3(samples * 5 / 4 + 7200);
  const int body =
      lame_encode_buffer(lame, pcm.data(), pcm.data(), samples, mp3.data(), static_cast<int>(mp3.size()));
  ASSERT_GE(body, 0);
  const int tail = lame_encode_flush(lame, mp3.data() + body, static_cast<int>(mp3.size()) - body);
  ASSERT_GE(tail, 0);
  FILE* file = std::fopen(path.c_str(), "w+b");  // "w+b": the tag is written back at the start
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(mp3.data(), 1, static_cast<size_t>(body + tail), file);
  lame_mp3_tags_fid(lame, file);
  std::fclose(file);
  lame_close(lame);
}

// The game's files, written once per run: tracks of 3 s, effects of 0.2 s, loops of 1 or 2 s.
const fs::path& fixtureRoot() {
  struct Root {
    fs::path path = fs::temp_directory_path() / ("vortrack-sound-" + std::to_string(getpid()));
    Root() {
      fs::create_directories(path / "Music");
      const struct {
        const char* name;
        double seconds, hertz;
      } files[] = {{"Kestrel_short.mp3", 1.0, 660}, {"Background.mp3", 3.0, 220}, {"GameOver.mp3", 3.0, 330},
                   {"PowerUp.mp3", 0.2, 880},       {"Hit.mp3", 0.2, 110},        {"BoostUp.mp3", 0.2, 990},
                   {"maggots.mp3", 3.0, 150},       {"vellum.mp3", 3.0, 440},     {"Title.mp3", 2.0, 330},
                   {"Engine.mp3", 1.0, 200},        {"Boost.mp3", 1.0, 2000}};
      for (const auto& file : files) writeTone(path / "Music" / file.name, file.seconds, file.hertz);
    }
    ~Root() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const Root root;
  return root.path;
}

template <class Done>
bool waitUntil(Done done, std::chrono::milliseconds limit = 3000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// Each test runs in a copy of the fixture Music/ folder, with the audio driver it chooses, and
// ends with the sound system released and the run-time tree as working directory again.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"SDL_AUDIODRIVER", "SDL_DISKAUDIOFILE"}) {
      const char* value = std::getenv(name);
      saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');  // parameterised names hold a slash
    dir = fixtureRoot() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fixtureRoot() / "Music", dir / "Music", fs::copy_options::recursive);
    runtimeDir = fs::current_path();
    fs::current_path(dir);
    useDriver("dummy");
  }

  void TearDown() override {
    SoundSystem::release();
    fs::current_path(runtimeDir);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    for (const Saved& variable : saved) {
      if (variable.set)
        setenv(variable.name, variable.value.c_str(), 1);
      else
        unsetenv(variable.name);
    }
  }

  // Takes effect at the next init. The disk driver writes the mix to mix.raw in the test folder.
  void useDriver(const char* driver) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "mix.raw").c_str(), 1);
  }

  // The samples the disk driver wrote (16-bit, both channels in turn); read them after release().
  std::vector<short> recording() const {
    std::ifstream in(dir / "mix.raw", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<short> samples;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      samples.push_back(static_cast<short>((static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                           static_cast<unsigned char>(bytes[i])));
    return samples;
  }

  // The largest sample magnitude the disk driver wrote; read it after release().
  int loudestSample() const {
    int loudest = 0;
    for (short sample : recording()) loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    return loudest;
  }

  fs::path dir;

 private:
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved;
  fs::path runtimeDir;
};

// How the start-up went: which file is broken, and how; which driver.
struct StartCase {
  const char* label;
  const char* driver;
  const char* brokenFile;   // below Music/, or null
  bool removed;             // removed, or overwritten with text
  std::set<int> silentIds;  // the streams that must not open (all nine without a device)
};

void PrintTo(const StartCase& test, std::ostream* out) { *out << test.label; }

class SoundStartTest : public SoundTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(SoundStartTest, ABrokenStreamSilencesOnlyItselfAndNamesItsFile) {
  const StartCase& test = GetParam();
  if (test.brokenFile != nullptr) {
    const fs::path file = dir / "Music" / test.brokenFile;
    if (test.removed) {
      fs::remove(file);
    } else {
      std::ofstream(file, std::ios::trunc) << "not an mp3 stream, just some text\n";
    }
  }
  useDriver(test.driver);
  testing::internal::CaptureStdout();
  SoundSystem::init();
  const std::string printed = testing::internal::GetCapturedStdout();

  const bool deviceOpens = test.silentIds.size() < 9;
  EXPECT_EQ(SoundSystem::soundEnabled, deviceOpens);
  for (int id = -1; id <= 10; ++id)
    EXPECT_EQ(SoundSystem::sound(id) != nullptr, id >= 1 && id <= 9 && test.silentIds.count(id) == 0)
        << "id " << id;
  if (deviceOpens && test.brokenFile != nullptr) {
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), static_cast<long>(test.silentIds.size()))
        << printed;
    EXPECT_NE(printed.find(std::string("Music/") + test.brokenFile), std::string::npos) << printed;
  } else if (deviceOpens) {
    EXPECT_EQ(printed, "");
  }

  // The jingle first, then the race music over it: one of the two always opens here.
  SoundSystem::playMusic(MenuJingle, false);
  SoundSystem::playMusic(RaceStartMusic, true);
  SoundSystem::playEffect(HitEffect);
  if (deviceOpens) {
    EXPECT_TRUE(SoundSystem::isPlaying(SoundSystem::musicChannel()));
    EXPECT_TRUE(SoundSystem::isPlaying(SoundSystem::effectsChannel()));
  } else {
    EXPECT_EQ(SoundSystem::musicChannel(), nullptr);
    EXPECT_EQ(SoundSystem::effectsChannel(), nullptr);
  }
  std::this_thread::sleep_for(300ms);
  SoundSystem::release();
  if (std::string(test.driver) == "disk") {
    EXPECT_GT(loudestSample(), 4000) << "the streams that opened must still play";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sound, SoundStartTest,
    ::testing::Values(StartCase{"AllNineFiles", "disk", nullptr, false, {}},
                      StartCase{"NoGameOver", "disk", "GameOver.mp3", true, {3}},
                      StartCase{"GameOverIsNotMp3", "disk", "GameOver.mp3", false, {3}},
                      StartCase{"NoJingle", "disk", "Kestrel_short.mp3", true, {1}},
                      StartCase{"VellumIsNotMp3", "disk", "vellum.mp3", false, {9}},
                      // A name SDL does not know fails like a machine without a sound device.
                      StartCase{
                          "NoAudioDevice", "no-such-driver", nullptr, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return info.param.label; });

TEST_F(SoundTest, ANewTrackLeavesTheOldChannelPlayingUntilPaused) {
  SoundSystem::init();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  // The same file behind two independent streams.
  EXPECT_NE(SoundSystem::sound(RaceStartMusic), SoundSystem::sound(DefaultWorldMusic));

  SoundSystem::playMusic(RaceStartMusic, true);
  Channel* race = SoundSystem::musicChannel();
  SoundSystem::playMusic(DefaultWorldMusic, true);
  Channel* world = SoundSystem::musicChannel();
  ASSERT_NE(race, world);
  std::this_thread::sleep_for(200ms);
  for (Channel* channel : {race, world}) {
    EXPECT_TRUE(SoundSystem::isPlaying(channel));
    EXPECT_FALSE(SoundSystem::isPaused(channel));
    EXPECT_GT(SoundSystem::position(channel), 0.05);
  }

  SoundSystem::setPaused(race, true);
  EXPECT_TRUE(SoundSystem::isPaused(race));
  EXPECT_FALSE(SoundSystem::isPaused(world));
}

TEST_F(SoundTest, PausedChannelKeepsItsPlaceWhileAnotherTrackPlays) {
  SoundSystem::init();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  SoundSystem::playMusic(RaceStartMusic, true);
  Channel* race = SoundSystem::musicChannel();
  std::this_thread::sleep_for(600ms);

  // What a portal does: pause both slots, start the next world's track.
  SoundSystem::setPaused(SoundSystem::musicChannel(), true);
  SoundSystem::setPaused(SoundSystem::effectsChannel(), true);
  const double pausedAt = SoundSystem::position(race);
  EXPECT_GT(pausedAt, 0.3);
  SoundSystem::playMusic(HellWorldMusic, true);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(SoundSystem::isPaused(race));
  EXPECT_EQ(SoundSystem::position(race), pausedAt);
  EXPECT_GT(SoundSystem::position(SoundSystem::musicChannel()), 0.1);

  SoundSystem::setPaused(race, false);
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(SoundSystem::isPaused(race));
  EXPECT_GT(SoundSystem::position(race), pausedAt) << "resumed from the start";
  EXPECT_LT(SoundSystem::position(race), pausedAt + 1.5);
}

TEST_F(SoundTest, VolumesScaleWhatReachesTheDeviceAndZeroIsSilent) {
  // The tone peaks near 12000; each case plays the music and an effect at its volumes.
  const struct {
    int music, effects;
    int lowest, highest;  // the loudest sample the device gets
  } cases[] = {{50, 0, 4500, 7500}, {0, 0, 0, 0}, {0, 100, 8000, 16000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.music) + " % music, " + std::to_string(c.effects) + " % effects");
    fs::remove(dir / "mix.raw");
    useDriver("disk");
    SoundSystem::init();
    ASSERT_TRUE(SoundSystem::soundEnabled);
    SoundSystem::setVolumes(c.music, c.effects);
    SoundSystem::playMusic(RaceStartMusic, false);
    SoundSystem::playEffect(HitEffect);
    EXPECT_EQ(SoundSystem::mixVolume(SoundSystem::musicChannel()), c.music * 128 / 100);
    EXPECT_EQ(SoundSystem::mixVolume(SoundSystem::effectsChannel()), c.effects * 128 / 100);
    Channel* music = SoundSystem::musicChannel();
    ASSERT_TRUE(waitUntil([&] { return SoundSystem::position(music) > 0.3; }))
        << "a silent track still plays on";
    SoundSystem::release();
    const int loudest = loudestSample();
    EXPECT_GE(loudest, c.lowest);
    EXPECT_LE(loudest, c.highest);
  }
  SoundSystem::setVolumes(100, 100);
}

TEST_F(SoundTest, LoopsOnlyWhenAskedAndEndedHandlesStayHarmless) {
  SoundSystem::init();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  SoundSystem::playEffect(HitEffect);  // 0.2 s, once
  Channel* hit = SoundSystem::effectsChannel();
  SoundSystem::playMusic(PowerUpEffect, true);  // 0.2 s, looping
  Channel* looped = SoundSystem::musicChannel();

  ASSERT_TRUE(waitUntil([&] { return !SoundSystem::isPlaying(hit); })) << "the effect never ended";
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(SoundSystem::isPlaying(looped));
  EXPECT_LT(SoundSystem::position(looped), 0.25) << "a looping track runs past its end";

  // The ended effect's channel is free again and takes the next play; its old handle must not
  // reach the new one.
  SoundSystem::playMusic(RaceStartMusic, true);
  Channel* fresh = SoundSystem::musicChannel();
  SoundSystem::setPaused(hit, true);
  EXPECT_FALSE(SoundSystem::isPaused(hit));
  EXPECT_FALSE(SoundSystem::isPlaying(hit));
  EXPECT_EQ(SoundSystem::position(hit), 0.0);
  EXPECT_TRUE(SoundSystem::isPlaying(fresh));
  EXPECT_FALSE(SoundSystem::isPaused(fresh));

  // After release every handle is dead, sound reads as off and nothing starts.
  SoundSystem::release();
  EXPECT_FALSE(SoundSystem::soundEnabled);
  for (Channel* channel : {hit, looped, fresh}) {
    SoundSystem::setPaused(channel, false);
    EXPECT_FALSE(SoundSystem::isPlaying(channel));
    EXPECT_FALSE(SoundSystem::isPaused(channel));
  }
  SoundSystem::playMusic(RaceStartMusic, true);
  EXPECT_EQ(SoundSystem::musicChannel(), nullptr);
}

// The music key reads the music slot's paused state and sets both slots to its opposite.
void pressMusicKey() {
  const bool paused = SoundSystem::isPaused(SoundSystem::musicChannel());
  SoundSystem::setPaused(SoundSystem::musicChannel(), !paused);
  SoundSystem::setPaused(SoundSystem::effectsChannel(), !paused);
}

TEST_F(SoundTest, MusicKeyOnEmptySlotsChangesNothing) {
  pressMusicKey();  // before init
  SoundSystem::init();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  pressMusicKey();  // no track started yet
  EXPECT_EQ(SoundSystem::musicChannel(), nullptr);
  EXPECT_FALSE(SoundSystem::isPaused(nullptr));
  SoundSystem::setPaused(nullptr, true);

  SoundSystem::playMusic(MenuJingle, false);
  EXPECT_FALSE(SoundSystem::isPaused(SoundSystem::musicChannel())) << "an earlier press lingered";
  pressMusicKey();
  EXPECT_TRUE(SoundSystem::isPaused(SoundSystem::musicChannel()));
  pressMusicKey();
  EXPECT_FALSE(SoundSystem::isPaused(SoundSystem::musicChannel()));
}

TEST_F(SoundTest, ManyPortalsDoNotRunOutOfChannels) {
  SoundSystem::init();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  SoundSystem::playMusic(RaceStartMusic, true);
  SoundSystem::playEffect(PowerUpEffect);
  // Each portal leaves its world's track paused on a channel nobody tracks any more.
  for (int portal = 0; portal < 15; ++portal) {
    Channel* previous = SoundSystem::musicChannel();
    SoundSystem::setPaused(SoundSystem::musicChannel(), true);
    SoundSystem::setPaused(SoundSystem::effectsChannel(), true);
    SoundSystem::playMusic(DefaultWorldMusic + portal % 3, true);
    ASSERT_NE(SoundSystem::musicChannel(), previous) << "portal " << portal << " started nothing";
    EXPECT_TRUE(SoundSystem::isPlaying(SoundSystem::musicChannel()));
    EXPECT_FALSE(SoundSystem::isPaused(SoundSystem::musicChannel()));
    EXPECT_TRUE(SoundSystem::isPaused(previous)) << "portal " << portal;
  }
}

TEST_F(SoundTest, TenChannelsAndAPlayingOneIsNeverCutOff) {
  SoundSystem::init();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  SoundSystem::startTitleLoop();  // on a voice of its own: it takes none of the ten
  std::vector<Channel*> playing;
  for (int i = 0; i < 10; ++i) {
    SoundSystem::playMusic(BrightWorldMusic, true);
    playing.push_back(SoundSystem::musicChannel());
  }
  SoundSystem::playMusic(HellWorldMusic, true);
  SoundSystem::playEffect(HitEffect);
  EXPECT_EQ(SoundSystem::musicChannel(), playing.back());
  EXPECT_EQ(SoundSystem::effectsChannel(), nullptr);
  for (size_t i = 0; i < playing.size(); ++i) {
    EXPECT_TRUE(SoundSystem::isPlaying(playing[i])) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(playing[i], playing[j]);
  }

  // A paused one that no slot holds is given up for a new play; the slot's own is not.
  SoundSystem::setPaused(playing[9], true);
  SoundSystem::playEffect(HitEffect);
  EXPECT_EQ(SoundSystem::effectsChannel(), nullptr);
  SoundSystem::setPaused(playing[3], true);
  SoundSystem::playEffect(HitEffect);
  EXPECT_TRUE(SoundSystem::isPlaying(SoundSystem::effectsChannel()));
  EXPECT_FALSE(SoundSystem::isPlaying(playing[3]));
  EXPECT_TRUE(SoundSystem::isPaused(playing[9]));
  EXPECT_TRUE(SoundSystem::titleLoopPlaying()) << "a play of the ten took the title loop's voice";
}

// What a stretch of recording holds: its loudness and how often it crosses zero (its pitch).
struct Heard {
  double rms = 0.0;
  double crossingsPerFrame = 0.0;
};

// Over the frames [from, to) of a stereo recording, its left channel.
Heard hear(const std::vector<short>& samples, size_t from, size_t to) {
  Heard heard;
  to = std::min(to, samples.size() / 2);
  if (from + 2 >= to) return heard;
  double sum = 0.0;
  long crossings = 0;
  for (size_t i = from; i < to; ++i) {
    const short sample = samples[2 * i];
    sum += static_cast<double>(sample) * sample;
    if (i + 1 < to && (sample < 0) != (samples[2 * i + 2] < 0)) ++crossings;
  }
  const double frames = static_cast<double>(to - from);
  heard.rms = std::sqrt(sum / frames);
  heard.crossingsPerFrame = static_cast<double>(crossings) / frames;
  return heard;
}

constexpr size_t kDeviceRate = 44100;

// The engine and the boost as a race plays them: told the speed every frame for 0.6 s and heard
// through the disk driver.
class DriveSoundTest : public SoundTest {
 protected:
  Heard drive(float speedKmh, bool boosting, int effectsPercent = 100) {
    fs::remove(dir / "mix.raw");
    useDriver("disk");
    SoundSystem::init();
    EXPECT_TRUE(SoundSystem::soundEnabled);
    SoundSystem::setVolumes(100, effectsPercent);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 600ms) {
      SoundSystem::driveSounds(speedKmh, boosting);
      std::this_thread::sleep_for(16ms);
    }
    SoundSystem::release();
    SoundSystem::setVolumes(100, 100);
    // From 0.2 s to 0.45 s: past the glide, and before the last buffer, which the closing device
    // may cut short.
    return hear(recording(), kDeviceRate / 5, kDeviceRate * 9 / 20);
  }
};

TEST_F(DriveSoundTest, EngineIsLouderAndHigherWithSpeedAndBoostIsHeardWhileBoosting) {
  const Heard rest = drive(0.0f, false);
  const Heard flatOut = drive(300.0f, false);
  const Heard boosting = drive(0.0f, true);
  const Heard muted = drive(300.0f, true, 0);
  std::printf(
      "engine at rest: rms %.0f, %.0f crossings/s; at 300 km/h: rms %.0f, %.0f crossings/s; boosting at "
      "rest: rms %.0f\n",
      rest.rms, rest.crossingsPerFrame * kDeviceRate, flatOut.rms, flatOut.crossingsPerFrame * kDeviceRate,
      boosting.rms);
  EXPECT_GT(rest.rms, 500.0) << "the engine idles audibly at rest";
  EXPECT_GT(flatOut.rms, 2.0 * rest.rms);
  // The engine plays 0.6 times as fast at rest and 1.8 times at 300 km/h: three times the pitch.
  ASSERT_GT(rest.crossingsPerFrame, 0.0);
  EXPECT_NEAR(flatOut.crossingsPerFrame / rest.crossingsPerFrame, 3.0, 0.4);
  EXPECT_GT(boosting.rms, 1.5 * rest.rms);
  EXPECT_GT(boosting.crossingsPerFrame, 4.0 * rest.crossingsPerFrame) << "the boost's own sound is not heard";
  EXPECT_EQ(muted.rms, 0.0) << "the effects volume at 0 must silence both";
}

TEST_F(DriveSoundTest, DriveSoundsFadeOutWhenTheCallsStop) {
  useDriver("disk");
  SoundSystem::init();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  for (int frame = 0; frame < 20; ++frame) {
    SoundSystem::driveSounds(300.0f, true);
    std::this_thread::sleep_for(16ms);
  }
  std::this_thread::sleep_for(700ms);  // the race paused, or its score screen
  SoundSystem::release();
  const std::vector<short> samples = recording();
  const size_t frames = samples.size() / 2, tail = kDeviceRate / 5;  // the last 0.2 s
  ASSERT_GT(frames, 2 * tail);
  EXPECT_GT(hear(samples, 0, frames - tail).rms, 1000.0);
  EXPECT_EQ(hear(samples, frames - tail, frames).rms, 0.0);
}

TEST_F(SoundTest, TitleLoopPlaysAtTheMusicVolumeUntilStopped) {
  useDriver("disk");
  SoundSystem::init();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  SoundSystem::setVolumes(50, 100);
  EXPECT_FALSE(SoundSystem::titleLoopPlaying());
  SoundSystem::startTitleLoop();
  SoundSystem::startTitleLoop();  // a second start while it plays changes nothing
  EXPECT_TRUE(SoundSystem::titleLoopPlaying());
  EXPECT_EQ(SoundSystem::musicChannel(), nullptr) << "the title loop is no play of the music slot";
  std::this_thread::sleep_for(2500ms);  // past the end of the 2 s file: it loops
  EXPECT_TRUE(SoundSystem::titleLoopPlaying());
  SoundSystem::stopTitleLoop();
  EXPECT_FALSE(SoundSystem::titleLoopPlaying());
  SoundSystem::release();
  SoundSystem::setVolumes(100, 100);
  const int loudest = loudestSample();
  EXPECT_GE(loudest, 4500);
  EXPECT_LE(loudest, 7500);
}

TEST_F(SoundTest, AMissingLoopIsSilentAndNamedOnce) {
  fs::remove(dir / "Music" / "Engine.mp3");
  useDriver("disk");
  testing::internal::CaptureStdout();
  SoundSystem::init();
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(SoundSystem::soundEnabled);
  EXPECT_EQ(
      printed,
      "Cannot play Music/Engine.mp3: it cannot be opened or is not an MP3 stream; that sound stays silent\n");
  for (int frame = 0; frame < 20; ++frame) {
    SoundSystem::driveSounds(300.0f, false);
    std::this_thread::sleep_for(16ms);
  }
  SoundSystem::release();
  EXPECT_EQ(loudestSample(), 0);
}

// Started with the system's own driver search, as a player's game starts it: the sound server's
// client library draws from rand() while it looks for a server, and a seeded race must still get
// the track its seed gives.
TEST_F(SoundTest, StartingTheSoundLeavesTheGamesRandomSequenceAlone) {
  unsetenv("SDL_AUDIODRIVER");
  std::srand(7);
  const int first = std::rand();
  std::srand(7);
  SoundSystem::init();
  EXPECT_EQ(std::rand(), first) << "starting the sound drew from the game's sequence";
}

}  // namespace

namespace {

// Started as a player starts it, without the tests' silent audio driver: on a machine without a
// sound device the game runs silently and its output holds only the game's own lines (the sound
// library must not describe its failed device search on standard error).
TEST(SoundDevice, AStartWithoutTheTestDriverPrintsOnlyTheGamesOwnLines) {
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  const auto result =
      testsupport::runProcess(testsupport::gameBinary(), {"640", "480", "0"}, 40.0,
                              [&](pid_t pid) {
                                EXPECT_TRUE(testsupport::holdKeyUntilEnded(display.name(), pid, "q"))
                                    << "the game's window never appeared";
                              },
                              VORTRACK_RUNTIME_DIR, {display.env(), "SDL_AUDIODRIVER"});
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(result.output, "you are executing '" + testsupport::gameBinary() + "'\n");
}

}  // namespace
