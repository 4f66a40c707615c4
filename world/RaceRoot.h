#pragma once
// The root node of a race scene, which holds the track pieces.
//
// Physics objects are drawn where their bodies are, whatever their node; only plain drawables
// (the wind wheels' rotor blades, the portals' totem poles) are drawn through the root's matrix.
// The root's frame mirrors y, (x, y, z) -> (x, -y, z): it leaves every position on the road
// (y = 0, any x and z) where the physics has it, so a rotor turns on top of its own pole and a
// totem stands beside its ring anywhere along the track. The models hung below nodes are laid
// out for that mirror (a rotor sits 80 below its wheel's origin in the wheel's frame, the totem
// is modelled upside down). Turning and moving the root is done with the SceneNode operations,
// which keep the mirror.
class SceneNode;

// A new root: a SceneNode whose rotation part is the mirror of y. The caller owns it.
SceneNode* makeRaceRoot();
