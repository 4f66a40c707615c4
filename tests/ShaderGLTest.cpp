// Shader programs on a real context: the cache and its key, absent stages, the shadow program,
// and (through a separate probe process) the fatal paths with their exact output.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>

#include "render/Shader.h"
#include "support/GLContext.h"
#include "support/Process.h"
#include "support/ScratchFolder.h"

namespace {

const char* const kVert = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 model;
void main() { gl_Position = model * vec4(position, 1.0); }
)";
const char* const kFrag = R"(#version 330 core
out vec4 color;
uniform vec4 tint;
void main() { color = tint; }
)";
const char* const kBadVert = R"(#version 330 core
void main() { gl_Position = undefinedVertexThing; }
)";
const char* const kBadFrag = R"(#version 330 core
out vec4 color;
void main() { color = undefinedFragmentThing; }
)";
// Compiles, but a program cannot link without an entry point.
const char* const kFragWithoutMain = R"(#version 330 core
out vec4 color;
void helperWithoutMain() { color = vec4(1.0); }
)";
const char* const kGeom = R"(#version 330 core
layout(points) in;
layout(points, max_vertices = 1) out;
void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); EndPrimitive(); }
)";

// Shader sources in a scratch folder of the test's own.
using ShaderFiles = testsupport::ScratchFolder;

class ShaderCacheGLTest : public GLTest {
 protected:
  ShaderFiles files;
};

TEST_F(ShaderCacheGLTest, SamePairSharesOneProgramOtherOrderDoesNot) {
  const std::string v = files.write("a.vert", kVert);
  const std::string f = files.write("a.frag", kFrag);
  Shader* first = getShader(v, f);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->program, 0u);
  EXPECT_NE(first->vertexShader, 0u);
  EXPECT_NE(first->fragmentShader, 0u);
  EXPECT_EQ(first->geometryShader.id(), 0u);
  EXPECT_EQ(getShader(v, f), first);
  EXPECT_EQ(shaderCache.at(v + "/" + f), first);

  // Vertex and fragment swapped is another key; it gets a program of its own (which fails to
  // link only at draw time, if ever: GLSL stages are not checked against their role here).
  const size_t before = shaderCache.size();
  const std::string v2 = files.write("b.vert", kVert);
  Shader* other = getShader(v2, f);
  EXPECT_NE(other, first);
  EXPECT_EQ(shaderCache.size(), before + 1);
}

TEST_F(ShaderCacheGLTest, ConcatenatedKeyLetsTwoPairsShareAnEntry) {
  // ("<dir>/a", "<dir>/b.frag") and ("<dir>", "a/<dir>/b.frag") both give the key
  // "<dir>/a/<dir>/b.frag". The second pair names files that do not exist: only the cache can
  // answer it without the fatal missing-file path.
  const std::string v = files.write("a", kVert);
  const std::string f = files.write("b.frag", kFrag);
  Shader* first = getShader(v, f);
  Shader* second = getShader(files.path(), "a/" + f);
  EXPECT_EQ(second, first);
}

TEST_F(ShaderCacheGLTest, EmptyPathLeavesThatStageOut) {
  const std::string v = files.write("only.vert", kVert);
  Shader* vertexOnly = getShader(v, "");
  EXPECT_NE(vertexOnly->vertexShader, 0u);
  EXPECT_EQ(vertexOnly->fragmentShader, 0u);
  GLint attached = 0;
  glGetProgramiv(vertexOnly->program, GL_ATTACHED_SHADERS, &attached);
  EXPECT_EQ(attached, 1);

  const std::string f = files.write("only.frag", kFrag);
  Shader three(v, f, "");
  EXPECT_EQ(three.geometryShader.id(), 0u);
  Shader withGeometry(v, f, files.write("g.geo", kGeom));
  EXPECT_NE(withGeometry.geometryShader.id(), 0u);
  glGetProgramiv(withGeometry.program, GL_ATTACHED_SHADERS, &attached);
  EXPECT_EQ(attached, 3);
}

// A fragment stage with a MOTION_BLUR section gets a second program with it compiled in (the
// define lands after #version, which must stay first, and a compile error still names the
// file's own line); one without gets its plain program back. Both answers are cached.
TEST_F(ShaderCacheGLTest, MotionBlurFormIsBuiltOnlyForStagesWithABlurSection) {
  const std::string v = files.write("blur.vert", kVert);
  const std::string blurring = files.write("blur.frag", R"(#version 330 core
out vec4 color;
uniform vec4 tint;
#ifdef MOTION_BLUR
uniform vec4 blurOnly;
#endif
void main() {
  color = tint;
#ifdef MOTION_BLUR
  color += blurOnly;
#endif
}
)");
  Shader* plain = getShader(v, blurring);
  Shader* blurred = getMotionBlurShader(v, blurring);
  ASSERT_NE(blurred, plain);
  EXPECT_EQ(glGetUniformLocation(plain->program, "blurOnly"), -1);
  EXPECT_NE(glGetUniformLocation(blurred->program, "blurOnly"), -1);
  EXPECT_NE(glGetUniformLocation(blurred->program, "tint"), -1);
  EXPECT_EQ(getMotionBlurShader(v, blurring), blurred);
  EXPECT_EQ(shaderCache.at(v + "/" + blurring + "#MOTION_BLUR"), blurred);
  EXPECT_EQ(getShader(v, blurring), plain);

  const std::string sharp = files.write("sharp.frag", kFrag);
  const size_t before = shaderCache.size();
  Shader* only = getMotionBlurShader(v, sharp);
  EXPECT_EQ(only, getShader(v, sharp));
  EXPECT_EQ(shaderCache.size(), before + 1);
  EXPECT_EQ(getMotionBlurShader(v, sharp), only);
}

// The coloured lit stage is the textured one's source with FLAT_COLOUR defined: a colour in place
// of the texture, and its motion forms carry both defines.
TEST_F(ShaderCacheGLTest, ColouredLitStageIsTheTexturedSourceWithAColour) {
  const std::string vertex = "Shader/vbo_vao.vert";
  Shader* coloured = getShader(vertex, "Shader/colorShader.frag");
  Shader* textured = getShader(vertex, "Shader/vbo_vao.frag");
  ASSERT_NE(coloured, textured);
  EXPECT_NE(coloured->meshUniforms().color, -1);
  EXPECT_EQ(coloured->meshUniforms().colorTexture, -1);
  EXPECT_EQ(textured->meshUniforms().color, -1);
  EXPECT_NE(textured->meshUniforms().colorTexture, -1);

  Shader* blurring = getMotionBlurShader(vertex, "Shader/colorShader.frag");
  ASSERT_NE(blurring, coloured);
  EXPECT_NE(blurring->meshUniforms().color, -1);
  EXPECT_NE(blurring->meshUniforms().sceneTexture, -1);
  Shader* vectors = getMotionVectorShader(vertex, "Shader/colorShader.frag");
  ASSERT_NE(vectors, coloured);
  EXPECT_NE(vectors->meshUniforms().color, -1);
  EXPECT_NE(vectors->meshUniforms().deltaTime, -1);
}

TEST_F(ShaderCacheGLTest, ShadowProgramIsBuiltOnce) {
  // Another test in this process may have built it already: then nothing new is compiled.
  const size_t expectedSize = shaderCache.size() + (shadowMapShader == nullptr ? 1 : 0);
  Shader* first = getShadowMapShader();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(shadowMapShader, first);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(getShadowMapShader(), first);
  EXPECT_EQ(shaderCache.size(), expectedSize);
  EXPECT_EQ(shaderCache.at("Shader/shadowMapShader.vert/Shader/empty.frag"), first);
}

TEST_F(ShaderCacheGLTest, ClearingDeletesEveryProgram) {
  // Set the programs of other tests in this process aside, so only this test's are cleared.
  std::map<std::string, Shader*> others;
  others.swap(shaderCache);
  Shader* const otherShadow = shadowMapShader;
  shadowMapShader = nullptr;

  const std::string v = files.write("c.vert", kVert);
  const std::string f = files.write("c.frag", kFrag);
  const GLuint program = getShader(v, f)->program;
  const GLuint shadowProgram = getShadowMapShader()->program;
  ASSERT_TRUE(glIsProgram(program));
  clearShaderCache();
  EXPECT_TRUE(shaderCache.empty());
  EXPECT_FALSE(glIsProgram(program));
  EXPECT_FALSE(glIsProgram(shadowProgram));
  // The shadow program is looked up anew afterwards, not handed out deleted.
  EXPECT_EQ(shadowMapShader, nullptr);
  EXPECT_TRUE(glIsProgram(getShadowMapShader()->program));
  clearShaderCache();

  shaderCache.swap(others);
  shadowMapShader = otherShadow;
}

// The fatal paths, watched from outside through the probe program.
struct FatalCase {
  const char* name;
  const char* vertex;    // source text, or nullptr for a missing file
  const char* fragment;  // likewise
  const char* expected;  // text that must appear in the output ("%V" stands for the vertex path)
  const char* absent;    // text that must not appear
  // The line after the driver's log that names the file(s): "%V" the vertex file, "%F" the
  // fragment file, "%L" both (a link); nullptr when no log is printed.
  const char* named = nullptr;
};

void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.name; }

class ShaderFatalPaths : public ::testing::TestWithParam<FatalCase> {};

TEST_P(ShaderFatalPaths, PrintAndExitWithStatusOne) {
  const FatalCase& c = GetParam();
  ShaderFiles files;
  const std::string v = c.vertex ? files.write("p.vert", c.vertex) : files.path() + "/missing.vert";
  const std::string f = c.fragment ? files.write("p.frag", c.fragment) : files.path() + "/missing.frag";
  const auto result = testsupport::runProcess(SHADER_PROBE, {v, f}, 30.0);
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 1) << result.output;
  std::string expected = c.expected;
  if (expected == "%V") expected = "ERROR: Load file '" + v + "'.";
  if (expected == "%F") expected = "ERROR: Load file '" + f + "'.";
  EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
  if (c.absent != nullptr) {
    EXPECT_EQ(result.output.find(c.absent), std::string::npos) << result.output;
  }
  if (c.named != nullptr) {
    const std::string named = std::string(c.named) == "%L"
                                  ? "ERROR: Could not link '" + v + "', '" + f + "'.\n"
                              : std::string(c.named) == "%V" ? "ERROR: Could not compile '" + v + "'.\n"
                                                             : "ERROR: Could not compile '" + f + "'.\n";
    const size_t at = result.output.find(named);
    EXPECT_NE(at, std::string::npos) << result.output;
    EXPECT_GT(at, result.output.find(expected)) << "the file is named after the log";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShaderFatalPaths,
    ::testing::Values(
        FatalCase{"missingVertex", nullptr, kFrag, "%V", "linked"},
        FatalCase{"missingFragment", kVert, nullptr, "%F", "linked"},
        // Vertex first: with both stages broken, only the vertex log is printed.
        FatalCase{"bothBroken", kBadVert, kBadFrag, "undefinedVertexThing", "undefinedFragmentThing", "%V"},
        FatalCase{"fragmentBroken", kVert, kBadFrag, "undefinedFragmentThing", "linked", "%F"},
        // Both stages compile; the program's own log says why it does not link.
        FatalCase{"linkFails", kVert, kFragWithoutMain, "main", "linked", "%L"},
        // A missing fragment file is reported only after the broken vertex stage: never reached.
        FatalCase{"brokenVertexMissingFragment", kBadVert, nullptr, "undefinedVertexThing",
                  "ERROR: Load file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShaderProbe, GoodPairLinks) {
  ShaderFiles files;
  const auto result = testsupport::runProcess(
      SHADER_PROBE, {files.write("g.vert", kVert), files.write("g.frag", kFrag)}, 30.0);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_NE(result.output.find("linked"), std::string::npos) << result.output;
}

}  // namespace
