#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Content.h"
#include "ModelMesh.h"
#include "ModelProps.h"
#include "ModelStreet.h"
#include "TextMesh.h"
#include "measures/MenuLayout.h"

namespace content {

namespace {

// The title menu is seen by its camera (measures/MenuLayout.h) looking down -z, whose projection turns
// the picture by 180 degrees; at z = 0 it shows about +-11.9 x +-6.7 at 16:9. Layout below is in
// screen terms (x right, y up, origin at the centre of the screen); a model point for screen
// point (x, y) is (-x, -y) minus the translation the menu gives the model.
constexpr float kPanelDepth = -1.0f;      // the panel stands behind all text
constexpr float kPanelHalfWidth = 12.4f;  // a little wider than the view at 16:9
constexpr float kPanelHalfHeight = 7.0f;

// Full-screen backdrop at identity. Its image is mapped turned by 180 degrees, so that it reads
// upright through the turned camera.
ModelMesh buildWelcomePanel() {
  ModelMesh mesh;
  const int columns = 4, rows = 2;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      auto corner = [&](int ci, int cj) {
        const float x = -kPanelHalfWidth + 2.0f * kPanelHalfWidth * ci / columns;
        const float y = -kPanelHalfHeight + 2.0f * kPanelHalfHeight * cj / rows;
        return std::make_pair(glm::vec3(x, y, kPanelDepth),
                              glm::vec2((kPanelHalfWidth - x) / (2.0f * kPanelHalfWidth),
                                        (kPanelHalfHeight - y) / (2.0f * kPanelHalfHeight)));
      };
      const auto a = corner(i, j), b = corner(i + 1, j), c = corner(i + 1, j + 1), d = corner(i, j + 1);
      mesh.flatQuad(a.first, b.first, c.first, d.first, a.second, b.second, c.second, d.second, {0, 0, 1});
    }
  return mesh;
}

struct MenuText {
  const char* path;
  TextLayout layout;
  glm::vec3 translation;  // where the menu places the model
};

// Title large near the top, the prompt below the middle, the credits small at the bottom.
const MenuText kMenuTexts[] = {
    {"Geometry/Menue/Vortrack.obj", {U"Vortrack", 2.4f, 0.5f, 0.025f, {0.0f, 2.3f}}, menu::kTitlePosition},
    {"Geometry/Menue/PressText.obj",
     {U"Press Space", 0.75f, 0.15f, 0.01f, {0.0f, -3.1f}},
     menu::kPressTextPosition},
    {"Geometry/Menue/CopyRight.obj",
     {U"\u00A9 2026 Vortrack team", 0.36f, 0.08f, 0.0f, {0.0f, -6.05f}},
     menu::kCreditsPosition},
};

}  // namespace

bool writeModels(const std::string& root, const std::string& fontPath, FileList& written) {
  bool ok = true;
  size_t models = 0, triangles = 0;
  auto write = [&](const std::string& path, const ModelMesh& mesh) {
    const std::string name =
        path.substr(path.find_last_of('/') + 1, path.size() - path.find_last_of('/') - 5);
    if (!writeObj(root + "/" + path, name, mesh)) ok = false;
    written.push_back(path);
    ++models;
    triangles += mesh.triangleCount();
  };

  write("Geometry/cube.obj", buildCube());
  write("Geometry/test1.obj", buildCube());
  write("Geometry/ship4.obj", buildShip());
  write("Geometry/skybox3.obj", buildSky());
  write("Geometry/portal.obj", buildPortal());
  write("Geometry/totem_pole.obj", buildTotemPole());
  write("Geometry/wind_wheel.obj", buildWindWheelPole());
  write("Geometry/wind_wheel_teil.obj", buildWindWheelBlade());
  write("Geometry/field_t1.obj", buildApe());

  const ModelMesh road = buildStraightRoad();
  const ModelMesh wall = buildStraightWall();
  write("Geometry/Street/StreetStraightNew.obj", road);
  write("Geometry/Street/StreetStraightNewPlane.obj", road);
  write("Geometry/Street/StreetStraight_Wall.obj", wall);
  write("Geometry/Street/StreetStraight_WallPlane.obj", wall);
  write("Geometry/Street/StreetStraight_Wallback.obj", buildBackWall());

  if (!curveFloorFits()) {
    std::printf("writeModels: the curve road does not fit on the curve floor\n");
    ok = false;
  }
  // Right curve: turning right, the near (inner) edge is on the driver's right.
  const ModelMesh rightRoad = buildCurveRoad(1);
  const ModelMesh rightInner = buildCurveBorder(1, true), rightOuter = buildCurveBorder(1, false);
  write("Geometry/Street/StreetCurveRightNewLine.obj", rightRoad);
  write("Geometry/Street/StreetCurveRightNewPlane.obj", rightRoad);
  write("Geometry/Street/StreetCurveRightNewLine_borderLeft.obj", rightOuter);
  write("Geometry/Street/StreetCurveRightNewLine_borderLeft22.obj", rightOuter);
  write("Geometry/Street/StreetCurveRightNewLine_borderRight.obj", rightInner);
  write("Geometry/Street/StreetCurveRightNewLine_borderRight22.obj", rightInner);
  ModelMesh rightBorders = rightInner;
  rightBorders.append(rightOuter);
  write("Geometry/Street/StreetCurveRightNewPlaneBorder.obj", rightBorders);
  // Left curve: the near (inner) edge is on the driver's left.
  const ModelMesh leftRoad = buildCurveRoad(-1);
  const ModelMesh leftInner = buildCurveBorder(-1, true), leftOuter = buildCurveBorder(-1, false);
  write("Geometry/Street/StreetCurveLeftNewLine.obj", leftRoad);
  write("Geometry/Street/StreetCurveLeftNewPlane.obj", leftRoad);
  write("Geometry/Street/StreetCurveLeftNewLine_borderLeft.obj", leftInner);
  write("Geometry/Street/StreetCurveLeftNewLine_borderRight22.obj", leftOuter);
  ModelMesh leftBorders = leftInner;
  leftBorders.append(leftOuter);
  write("Geometry/Street/StreetCurveLeftNewPlaneBorder.obj", leftBorders);

  write("Geometry/Menue/Welcome.obj", buildWelcomePanel());
  for (const MenuText& text : kMenuTexts) {
    ModelMesh mesh;
    std::string error;
    const glm::vec3 offset(-text.translation.x, -text.translation.y, 0.0f);
    if (!buildText(fontPath, text.layout, true, offset, mesh, error)) {
      std::printf("writeModels: %s: %s\n", text.path, error.c_str());
      ok = false;
    }
    write(text.path, mesh);
  }
  std::printf("writeModels: %zu models, %zu triangles\n", models, triangles);
  return ok;
}

}  // namespace content
