#pragma once
// 2D images under Textures/ uploaded once with a full mipmap chain. Every texture owns a texture
// unit and is bound on it whenever it is used; textured objects get theirs from a cache whose
// key includes the filter settings current at the request.
#include <GL/glew.h>

#include <map>
#include <set>
#include <string>

#include "render/GlObject.h"
#include "render/ImagePrefetch.h"
#include "render/RenderSettings.h"

class Texture {
 public:
  // Loads the image forced to RGB and uploads it with the current RenderSettings filters. An
  // image that cannot be read, or is wider or taller than the driver's largest texture, prints
  // one line naming the path (and the size) and gives a small magenta checker.
  explicit Texture(const std::string& path);
  // As above, but with `smallerFirst` only the smaller copies (half size and below) are uploaded,
  // as a texture of their own, and sampled until uploadFullSize: a picture that shows sooner, a
  // little softer until then. An image without smaller copies is uploaded whole at once.
  Texture(const std::string& path, bool smallerFirst);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Owned: destroying the Texture deletes it. uploadFullSize replaces it.
  GlTexture id;
  // Texture unit index: the texture is bound on GL_TEXTURE0 + unit.
  int unit = 0;

  // Uploads the full-size picture held back by the constructor, with its smaller copies, as a new
  // texture that replaces the smaller one; nothing when nothing is held back. Binds the texture
  // on its unit.
  void uploadFullSize();
  // Whether the full-size picture is uploaded.
  bool hasFullSize() const { return heldBack_.pixels.empty(); }

 private:
  // The decoded picture, full size and smaller copies, while only the smaller copies are uploaded.
  DecodedImage heldBack_;
  // The RenderSettings filters when the texture was made (its cache key names them).
  GLint minFilter_ = RenderSettings::mipmapFilter;
  GLint magFilter_ = RenderSettings::textureFilter;
};

// The next unit to hand out; starts at 0. Textures and the render targets take units from it.
// Written by takeTextureUnit; the tests set it to try the unit limit.
extern int nextTextureUnit;
// Units that render targets keep bound for the whole run; never handed to a texture again.
// Written by reserveTextureUnit (setReservedTextureUnits is for the tests that start from a known
// set and put the run's back); read by takeTextureUnit and the tests.
const std::set<int>& reservedTextureUnits();
void setReservedTextureUnits(const std::set<int>& units);

// A unit for a new texture: the next unit of its own while the driver has units left
// (GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS); past that, a unit shared with older textures, never a
// reserved one, the scene texture's or a shadow map's. Sharing is safe because every draw
// binds its texture on its unit right before drawing.
int takeTextureUnit();
// A unit for a render target that keeps its texture bound there: taken like a texture's and
// recorded in reservedTextureUnits.
int reserveTextureUnit();
// The driver's number of combined texture image units (queried once).
int textureUnitLimit();
// The driver's largest texture width or height, GL_MAX_TEXTURE_SIZE (queried once).
int largestTextureSide();

// Every cached texture, keyed by path + "-" + textureFilterName() + "-" + mipmapFilterName().
// Written by the texture getters and releaseTextures; read by the tests.
extern std::map<std::string, Texture*> textureCache;

// The cached texture for `path` under the current filter settings, created on first request.
Texture* getTexture(const std::string& path);
// getTexture, with a texture it creates made to show its smaller copies first (see Texture).
Texture* getTextureSmallerFirst(const std::string& path);
// Destroys every cached texture and empties the cache. Called once at shutdown.
void clearTextureCache();

// "NEAREST" for GL_NEAREST, "LINEAR" for anything else.
std::string textureFilterName();
// The name of RenderSettings::mipmapFilter ("NEAREST", "LINEAR", "NEAR_MIPMAP_NEAR",
// "NEAR_MIPMAP_LIN", "LIN_MIPMAP_NEAR", "LIN_MIPMAP_LIN"); empty for any other value.
std::string mipmapFilterName();
