#pragma once
// The title menu's layout: where its camera stands and what it sees, and where the menu places
// its text models. The menu builds its scene by them and the content generator makes the menu's
// models to them (a model point for a screen point is placed relative to the model's position).
// Constants only: the content generator includes this header without the game's others.
#include <glm/glm.hpp>

#include "measures/ViewDistances.h"

namespace menu {

// The camera's perspective. The field-of-view argument is taken as radians as it stands:
// tan(25) is negative, which turns the picture by 180 degrees and leaves a vertical field of view
// of about 15 degrees. Everything below is laid out for exactly this projection.
constexpr float kFieldOfViewArgument = 50.0f;
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = ::kFarPlane;  // as far as the race sees
// The camera stands this far along +z from the origin and looks down -z.
constexpr float kCameraDistance = 50.0f;

// Where the menu places its text models (the welcome panel stays at the origin).
inline const glm::vec3 kTitlePosition(8.0f, -2.2f, 0.2f);
inline const glm::vec3 kPressTextPosition(5.0f, 5.4f, 0.0f);
inline const glm::vec3 kCreditsPosition(7.8f, 4.3f, 0.2f);

// The title's files, relative to the data folder: the welcome panel's model and picture, and the
// three text models.
constexpr const char* kWelcomeModel = "Geometry/Menue/Welcome.obj";
constexpr const char* kWelcomeTexture = "Textures/Menue/Welcome.jpg";
constexpr const char* kCreditsModel = "Geometry/Menue/CopyRight.obj";
constexpr const char* kPressTextModel = "Geometry/Menue/PressText.obj";
constexpr const char* kTitleModel = "Geometry/Menue/Vortrack.obj";

// Every frame Space is held moves the press text this far along +z, behind the camera.
constexpr float kPressTextHideStep = 100.0f;

}  // namespace menu
