// The generated images and sounds, read the way the game reads them: every image through SOIL as
// RGB, with rows the default unpack alignment can take and power-of-two sizes, seamless where the
// game repeats it; every sound through SDL_mixer, with its length, its level under full scale,
// and no click where a loop wraps around. A missing file fails.
#include <SDL.h>
#include <SDL_mixer.h>
#include <SOIL/SOIL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// ---- Images ---------------------------------------------------------------------------------

enum Wrap { NoWrap = 0, WrapsAcross = 1, WrapsDown = 2, WrapsBoth = 3 };

struct ImageCase {
  const char* path;
  int wrap;          // edges the game puts side by side
  bool blackBorder;  // the sprite: every border pixel black, so no square edge shows
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.path; }

struct Rgb {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  int at(int x, int y, int c) const { return pixels[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

bool load(const std::string& path, Rgb& image) {
  int channels = 0;
  unsigned char* data = SOIL_load_image(path.c_str(), &image.width, &image.height, &channels, SOIL_LOAD_RGB);
  if (!data) return false;
  image.pixels.assign(data, data + static_cast<size_t>(image.width) * image.height * 3);
  SOIL_free_image_data(data);
  return true;
}

// Mean absolute difference between two columns (or rows) of the image.
double columnStep(const Rgb& im, int a, int b) {
  double sum = 0.0;
  for (int y = 0; y < im.height; ++y)
    for (int c = 0; c < 3; ++c) sum += std::abs(im.at(a, y, c) - im.at(b, y, c));
  return sum / (im.height * 3.0);
}
double rowStep(const Rgb& im, int a, int b) {
  double sum = 0.0;
  for (int x = 0; x < im.width; ++x)
    for (int c = 0; c < 3; ++c) sum += std::abs(im.at(x, a, c) - im.at(x, b, c));
  return sum / (im.width * 3.0);
}

bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

class GeneratedImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(GeneratedImage, LoadsAsRgbWithAlignedPowerOfTwoRows) {
  const ImageCase& c = GetParam();
  Rgb im;
  ASSERT_TRUE(load(c.path, im)) << c.path << ": " << SOIL_last_result();
  EXPECT_EQ(im.width % 4, 0) << c.path << " is " << im.width << " wide";
  EXPECT_TRUE(powerOfTwo(im.width) && powerOfTwo(im.height))
      << c.path << " is " << im.width << " x " << im.height;
  EXPECT_GE(std::min(im.width, im.height), 64) << c.path;

  // Where the game puts the image's edges side by side, the step across that seam is no larger
  // than the largest step between neighbouring columns (or rows) inside the image.
  if (c.wrap & WrapsAcross) {
    double inside = 0.0;
    for (int x = 0; x + 1 < im.width; ++x) inside = std::max(inside, columnStep(im, x, x + 1));
    EXPECT_LE(columnStep(im, im.width - 1, 0), inside) << c.path << ": left and right edges do not meet";
  }
  if (c.wrap & WrapsDown) {
    double inside = 0.0;
    for (int y = 0; y + 1 < im.height; ++y) inside = std::max(inside, rowStep(im, y, y + 1));
    EXPECT_LE(rowStep(im, im.height - 1, 0), inside) << c.path << ": top and bottom edges do not meet";
  }
  if (c.blackBorder) {
    int brightest = 0;
    for (int x = 0; x < im.width; ++x)
      for (int y : {0, im.height - 1})
        for (int ch = 0; ch < 3; ++ch) brightest = std::max({brightest, im.at(x, y, ch), im.at(y, x, ch)});
    EXPECT_LE(brightest, 2) << c.path << ": the sprite's border is not black";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Content, GeneratedImage,
    ::testing::Values(ImageCase{"Textures/Menue/Welcome.jpg", NoWrap, false},
                      ImageCase{"Textures/Street/StreetStraight2.png", WrapsBoth, false},
                      ImageCase{"Textures/Street/ground_street_with_lines_dark_hell.png", WrapsBoth, false},
                      ImageCase{"Textures/affe_tex.png", WrapsBoth, false},
                      ImageCase{"Textures/ground_street_with_lines_dark.png", WrapsBoth, false},
                      ImageCase{"Textures/ground_street_with_lines_dark_hell.png", WrapsBoth, false},
                      ImageCase{"Textures/portal.png", WrapsBoth, false},
                      ImageCase{"Textures/skybox_big_moon.png", WrapsAcross, false},
                      ImageCase{"Textures/skyboxes/skybox_bluesky.png", WrapsAcross, false},
                      ImageCase{"Textures/skyboxes/skybox_hell.png", WrapsAcross, false},
                      ImageCase{"Textures/skyboxes/skybox_sunset.png", WrapsAcross, false},
                      ImageCase{"Textures/smog1.png", NoWrap, true},
                      ImageCase{"Textures/test1_tex.png", NoWrap, false},
                      ImageCase{"Textures/totem_pole_tex.png", WrapsAcross, false},
                      ImageCase{"Textures/white.jpg", NoWrap, false}),
    [](const auto& info) {
      std::string name = info.param.path;
      name = name.substr(name.find('/') + 1);
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The exhaust sprites cover only the central square of the smog texture (kPuffExtent in
// Shader/particle/boost/boostParticleRender.vert): the puff must lie inside it, the texture
// black all round it.
TEST(GeneratedSprite, SmogPuffLiesWithinTheSquareTheSpritesCover) {
  const double kPuffExtent = 0.84;
  Rgb im;
  ASSERT_TRUE(load("Textures/smog1.png", im)) << SOIL_last_result();
  const double low = (0.5 - 0.5 * kPuffExtent) * im.width, high = (0.5 + 0.5 * kPuffExtent) * im.width;
  int brightestOutside = 0, brightestInside = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) {
      const bool inside = x + 1 > low && x < high && y + 1 > low && y < high;
      int& brightest = inside ? brightestInside : brightestOutside;
      for (int ch = 0; ch < 3; ++ch) brightest = std::max(brightest, im.at(x, y, ch));
    }
  EXPECT_EQ(brightestOutside, 0);
  EXPECT_GT(brightestInside, 100);
}

// ---- Sounds ---------------------------------------------------------------------------------

struct SoundCase {
  const char* path;
  double minSeconds, maxSeconds;
  bool loops;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.path; }

class GeneratedSound : public ::testing::TestWithParam<SoundCase> {
 protected:
  static void SetUpTestSuite() {
    opened_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
    if (opened_) Mix_QuerySpec(&rate_, &format_, &channels_);
  }
  static void TearDownTestSuite() {
    if (opened_) Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  static bool opened_;
  static int rate_, channels_;
  static Uint16 format_;
};
bool GeneratedSound::opened_ = false;
int GeneratedSound::rate_ = 0, GeneratedSound::channels_ = 0;
Uint16 GeneratedSound::format_ = 0;

TEST_P(GeneratedSound, HasItsLengthAHealthyLevelAndLoopsWithoutAClick) {
  const SoundCase& c = GetParam();
  ASSERT_TRUE(opened_) << "audio did not open: " << Mix_GetError();
  ASSERT_EQ(format_, AUDIO_S16SYS);
  Mix_Chunk* chunk = Mix_LoadWAV(c.path);
  ASSERT_NE(chunk, nullptr) << c.path << ": " << Mix_GetError();
  const Sint16* s = reinterpret_cast<const Sint16*>(chunk->abuf);
  const long frames = static_cast<long>(chunk->alen / (2 * channels_));
  const double seconds = static_cast<double>(frames) / rate_;
  EXPECT_GE(seconds, c.minSeconds) << c.path;
  EXPECT_LE(seconds, c.maxSeconds) << c.path;

  // Peak under -1 dBFS (no clipping on any decoder), and an average level that is neither
  // near-silent nor squashed flat.
  int peak = 0;
  double sum = 0.0;
  const long samples = frames * channels_;
  for (long i = 0; i < samples; ++i) {
    peak = std::max(peak, std::abs(static_cast<int>(s[i])));
    sum += static_cast<double>(s[i]) * s[i];
  }
  const double peakDb = 20.0 * std::log10(std::max(peak, 1) / 32768.0);
  const double rmsDb = 20.0 * std::log10(std::max(std::sqrt(sum / std::max(samples, 1L)), 1.0) / 32768.0);
  EXPECT_LT(peakDb, -1.0) << c.path;
  EXPECT_GT(rmsDb, -30.0) << c.path;
  EXPECT_LT(rmsDb, -8.0) << c.path;

  // A loop's last frame runs into its first: that step must look like any other step of the
  // music, not like a cut (compared with the largest steps inside the file).
  if (c.loops && frames > 2) {
    std::vector<int> steps;
    for (long i = 0; i + 1 < frames; ++i)
      for (int ch = 0; ch < channels_; ++ch)
        steps.push_back(std::abs(s[(i + 1) * channels_ + ch] - s[i * channels_ + ch]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
    const int usual = steps[steps.size() * 999 / 1000];
    for (int ch = 0; ch < channels_; ++ch) {
      const int seam = std::abs(s[ch] - s[(frames - 1) * channels_ + ch]);
      EXPECT_LE(seam, usual) << c.path << ": click at the loop point on channel " << ch;
    }
  }
  Mix_FreeChunk(chunk);
}

INSTANTIATE_TEST_SUITE_P(Content, GeneratedSound,
                         ::testing::Values(SoundCase{"Music/Kestrel_short.mp3", 1.5, 2.5, false},
                                           SoundCase{"Music/Background.mp3", 45.0, 90.0, true},
                                           SoundCase{"Music/vellum.mp3", 45.0, 90.0, true},
                                           SoundCase{"Music/maggots.mp3", 45.0, 90.0, true},
                                           SoundCase{"Music/GameOver.mp3", 3.5, 4.5, false},
                                           SoundCase{"Music/PowerUp.mp3", 0.1, 1.0, false},
                                           SoundCase{"Music/Hit.mp3", 0.1, 1.0, false},
                                           SoundCase{"Music/BoostUp.mp3", 0.1, 1.0, false},
                                           SoundCase{"Music/Title.mp3", 20.0, 35.0, true},
                                           SoundCase{"Music/Engine.mp3", 1.5, 2.5, true},
                                           SoundCase{"Music/Boost.mp3", 1.5, 2.5, true}),
                         [](const auto& info) {
                           std::string name = info.param.path;
                           name = name.substr(name.find('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
