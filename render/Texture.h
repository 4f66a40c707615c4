#pragma once
// Placeholder: the texture loader and its cache.
void clearTextureCache();
