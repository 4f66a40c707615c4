#pragma once
// The type tags: the int every scene object carries (SceneObject::typeTag, 0 unless set) and by
// which the race's collision rules, the contact filter, the portal's trigger and the autopilot
// tell objects apart. The numbers are part of the game's design and never change; an object
// without a tag keeps 0.
//
// Unscoped inside a namespace, so a tag reads `TypeTag::Ape` and still is the plain int that
// setTypeTag, getTypeTag and the collision callbacks take.

namespace TypeTag {

enum Value : int {
  None = 0,
  // The player's vehicle; the race's collision rule and the portal watch for it.
  Vehicle = 1,
  // Road surfaces and curve borders. The race never hears of contacts with this tag.
  Street = 3,
  // The ramp plank shares the street's tag on purpose: the vehicle drives up it like road, so its
  // contacts are ignored like the road's.
  RampPlank = Street,
  // The side walls of a straight.
  SideWall = 4,
  HealthCube = 5,
  FanBlade = 10,
  Ape = 11,
  BoostCube = 15,
  // The wall across the entry of the oldest live track piece.
  BackWall = 16,
};

}  // namespace TypeTag
