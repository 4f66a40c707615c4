#include "render/Texture.h"

#include <cstdio>
#include <vector>

#include "render/ImagePrefetch.h"
#include "render/MeshSceneObject.h"
#include "render/RenderSettings.h"

int nextTextureUnit = 0;
static std::set<int> reservedUnits;

const std::set<int>& reservedTextureUnits() { return reservedUnits; }
void setReservedTextureUnits(const std::set<int>& units) { reservedUnits = units; }
std::map<std::string, Texture*> textureCache;

namespace {

// What a texture shows when its image cannot be read: an 8 x 8 magenta and dark grey checker,
// loud enough to be noticed and harmless to sample.
std::vector<unsigned char> fallbackChecker(int size) {
  std::vector<unsigned char> pixels(static_cast<size_t>(size * size * 3));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const bool light = ((x / 2) + (y / 2)) % 2 == 0;
      unsigned char* p = &pixels[static_cast<size_t>((y * size + x) * 3)];
      p[0] = light ? 255 : 40;
      p[1] = light ? 0 : 40;
      p[2] = light ? 255 : 40;
    }
  }
  return pixels;
}

// The render targets (the scene texture among them) and the shadow maps stay bound on their
// units and are sampled there, so a shared unit must never be one of them, however they were
// taken.
bool isSharedUnitAllowed(int unit) {
  if (reservedUnits.count(unit) != 0) return false;
  for (int shadowUnit : shadowMapUnits)
    if (unit == shadowUnit) return false;
  return true;
}

// The driver's value of `name`, or the least GL 3.3 guarantees when the query was impossible.
int driverLimit(GLenum name, int guaranteed) {
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value > 0 ? value : guaranteed;
}

// Rows of RGB pixels are not 4-byte aligned for every width: while one of these lives, uploads
// read them tightly packed; the alignment is put back as it was for whoever set it.
class TightlyPackedRows {
 public:
  TightlyPackedRows() {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }
  ~TightlyPackedRows() { glPixelStorei(GL_UNPACK_ALIGNMENT, previous_); }
  TightlyPackedRows(const TightlyPackedRows&) = delete;
  TightlyPackedRows& operator=(const TightlyPackedRows&) = delete;

 private:
  GLint previous_ = 4;
};

// Level `level` of the bound texture from `width` x `height` RGB pixels.
void uploadLevel(GLint level, int width, int height, const unsigned char* pixels) {
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
}

// `levels` as the bound texture's levels from `first` on.
void uploadLevels(const std::vector<MipLevel>& levels, GLint first) {
  for (size_t level = 0; level < levels.size(); ++level) {
    const MipLevel& smaller = levels[level];
    uploadLevel(first + static_cast<GLint>(level), smaller.width, smaller.height, smaller.pixels.data());
  }
}

// Wrapping and filters of the bound texture: repeat, and the given filters.
void setSampling(GLint minFilter, GLint magFilter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
}

}  // namespace

int largestTextureSide() {
  static const int largest = driverLimit(GL_MAX_TEXTURE_SIZE, 1024);
  return largest;
}

int textureUnitLimit() {
  static const int limit = driverLimit(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 48);
  return limit;
}

int takeTextureUnit() {
  const int limit = textureUnitLimit();
  // Past the limit the counter keeps running and is folded back onto the driver's units; at
  // most one full lap is needed to find a unit that is not kept by a render target.
  for (int attempt = 0; attempt <= limit; ++attempt) {
    const int candidate = nextTextureUnit++;
    if (candidate < limit) return candidate;
    const int folded = candidate % limit;
    if (isSharedUnitAllowed(folded)) return folded;
  }
  return limit - 1;
}

int reserveTextureUnit() {
  const int unit = takeTextureUnit();
  reservedUnits.insert(unit);
  return unit;
}

Texture::Texture(const std::string& path) : Texture(path, false) {}

Texture::Texture(const std::string& path, bool smallerFirst) {
  unit = takeTextureUnit();
  id = GlTexture::create();
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, id);

  DecodedImage image = loadImageRGB(path);
  // A decoded image the driver cannot hold would leave the texture incomplete, and black, with
  // only a GL error to show for it: it is refused like an image that cannot be decoded.
  fitsTextureLimit(image, largestTextureSide());

  const TightlyPackedRows packing;
  if (!image.pixels.empty()) {
    // Rows go up as delivered, top row first; meshes read (u, -v) with repeat wrapping. The
    // smaller copies came with the decode, off this thread: the driver's own mipmap generation
    // would draw every level here, on the thread that draws the frames.
    if (smallerFirst && !image.smaller.empty()) {
      // The smaller copies alone, as a texture of their own: the driver makes room for the levels
      // it is given, so the full size's room, three times theirs, is neither taken nor written
      // before uploadFullSize.
      uploadLevels(image.smaller, 0);
      heldBack_ = std::move(image);
    } else {
      uploadLevel(0, image.width, image.height, image.pixels.data());
      uploadLevels(image.smaller, 1);
    }
  } else {
    std::printf("Unable to load texture: %s (%s)\n", path.c_str(), image.error.c_str());
    std::fflush(stdout);
    const int size = 8;
    const std::vector<unsigned char> checker = fallbackChecker(size);
    uploadLevel(0, size, size, checker.data());
    glGenerateMipmap(GL_TEXTURE_2D);
  }
  setSampling(minFilter_, magFilter_);
}

Texture::~Texture() = default;

void Texture::uploadFullSize() {
  if (hasFullSize()) return;
  GlTexture whole = GlTexture::create();
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, whole);
  {
    const TightlyPackedRows packing;
    uploadLevel(0, heldBack_.width, heldBack_.height, heldBack_.pixels.data());
    uploadLevels(heldBack_.smaller, 1);
  }
  setSampling(minFilter_, magFilter_);
  id = std::move(whole);
  heldBack_ = DecodedImage{};
}

std::string textureFilterName() { return RenderSettings::textureFilter == GL_NEAREST ? "NEAREST" : "LINEAR"; }

std::string mipmapFilterName() {
  switch (RenderSettings::mipmapFilter) {
    case GL_NEAREST:
      return "NEAREST";
    case GL_LINEAR:
      return "LINEAR";
    case GL_NEAREST_MIPMAP_NEAREST:
      return "NEAR_MIPMAP_NEAR";
    case GL_NEAREST_MIPMAP_LINEAR:
      return "NEAR_MIPMAP_LIN";
    case GL_LINEAR_MIPMAP_NEAREST:
      return "LIN_MIPMAP_NEAR";
    case GL_LINEAR_MIPMAP_LINEAR:
      return "LIN_MIPMAP_LIN";
    default:
      return "";
  }
}

namespace {

Texture* cachedTexture(const std::string& path, bool smallerFirst) {
  const std::string key = path + "-" + textureFilterName() + "-" + mipmapFilterName();
  auto found = textureCache.find(key);
  if (found != textureCache.end()) return found->second;
  Texture* texture = new Texture(path, smallerFirst);
  textureCache.emplace(key, texture);
  return texture;
}

}  // namespace

Texture* getTexture(const std::string& path) { return cachedTexture(path, false); }

Texture* getTextureSmallerFirst(const std::string& path) { return cachedTexture(path, true); }

void clearTextureCache() {
  for (auto& entry : textureCache) delete entry.second;
  textureCache.clear();
}
