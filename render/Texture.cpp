#include "render/Texture.h"

void clearTextureCache() {}
