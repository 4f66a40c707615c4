#pragma once
// 2D images under Textures/ uploaded once with a full mipmap chain. Every texture owns a texture
// unit and is bound on it whenever it is used; textured objects get theirs from a cache whose
// key includes the filter settings current at the request.
#include <GL/glew.h>

#include <map>
#include <set>
#include <string>

#include "render/GlObject.h"

class Texture {
 public:
  // Loads the image forced to RGB and uploads it with the current RenderSettings filters. An
  // image that cannot be read prints one line naming the path and gives a small checker.
  explicit Texture(const std::string& path);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Owned: destroying the Texture deletes it.
  GlTexture id;
  // Texture unit index: the texture is bound on GL_TEXTURE0 + unit.
  int unit = 0;
};

// The next unit to hand out; starts at 0. Textures and the render targets take units from it.
extern int nextTextureUnit;
// Units that render targets keep bound for the whole run; never handed to a texture again.
extern std::set<int> reservedTextureUnits;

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

// Every cached texture, keyed by path + "-" + textureFilterName() + "-" + mipmapFilterName().
extern std::map<std::string, Texture*> textureCache;

// The cached texture for `path` under the current filter settings, created on first request.
Texture* getTexture(const std::string& path);
// Destroys every cached texture and empties the cache. Called once at shutdown.
void clearTextureCache();

// "NEAREST" for GL_NEAREST, "LINEAR" for anything else.
std::string textureFilterName();
// The name of RenderSettings::mipmapFilter ("NEAREST", "LINEAR", "NEAR_MIPMAP_NEAR",
// "NEAR_MIPMAP_LIN", "LIN_MIPMAP_NEAR", "LIN_MIPMAP_LIN"); empty for any other value.
std::string mipmapFilterName();
