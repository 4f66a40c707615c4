#include "render/Mesh.h"

void clearMeshCache() {}
