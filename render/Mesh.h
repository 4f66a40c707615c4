#pragma once
// Placeholder: the mesh loader and its cache.
void clearMeshCache();
