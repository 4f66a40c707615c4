#pragma once
// The models that are not street: props, the ship, the sky, the portal and the wind wheel.
#include "ModelMesh.h"

namespace content {

// Box from -1 to 1 on every axis; the game scales it by a box's half extents.
ModelMesh buildCube();
// The player's hover ship, in the frame it is drawn in: it rests on the chassis box (x within
// +-2.5, bottom at y = 0.5, z within +-5) and its nose points along -z, because the game draws
// it at the chassis transform turned by 180 degrees about y.
ModelMesh buildShip();
// Inward-facing sphere of radius 250 (inside the far plane of 500) with an equirectangular
// image: u = longitude 0..1, v = latitude from the bottom (0) to the top (1). The race draws the
// sky with the camera's half turns about z and y, which put the model's -y axis upwards, so
// the model is laid out with its sky upwards along -y.
ModelMesh buildSky();
// Ring in the x-y plane about the origin, 136 across, 6 deep: it fits the portal's 140 x 140
// trigger and spins with it about z.
ModelMesh buildPortal();
// Totem pole beside the portal ring, at x = 80. It is drawn through the race's root node, whose
// frame mirrors y, so it is built upside down (its top towards -y).
ModelMesh buildTotemPole();
// Wind-wheel tower, drawn at scale 4: y from -20 to 20 over the 160-tall pole body, radius 0.5,
// with the nacelle holding the rotor hub at (0.75, 20, 0).
ModelMesh buildWindWheelPole();
// One rotor blade with a share of the hub, drawn at scale 4: the hub sits at the origin, the
// blade runs 16 along +x and the rotor's spin axis is y (the hub's nose on -y).
ModelMesh buildWindWheelBlade();
// Ape-like figure about 6.8 tall, centred near its middle, facing -z.
ModelMesh buildApe();

}  // namespace content
