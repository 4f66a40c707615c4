/*
 * Turns GLSL source files into linked programs and shares them by path pair. A getter that misses
 * its map constructs a Shader, which creates the program object, sends each present stage through
 * compileShaderFile (read the text, insert the defines, compile) and then links and checks the
 * result. shaderCache owns what the getters build, while shaderVariants and shadowMapShader only
 * point at the same programs, so the three have to be emptied together. Building, querying and
 * deleting all need the GL context current.
 */
#include "render/Shader.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include "base/FatalError.h"
#include "measures/ViewDistances.h"

// Owns its values: clearShaderCache deletes each entry once, so a program must not be stored here
// under two keys.
std::map<std::string, Shader*> shaderCache;
Shader* shadowMapShader = nullptr;

namespace {

// For each pair and define asked for by getShaderVariant, the program it returned (not owned),
// keyed like shaderCache.
std::map<std::string, Shader*> shaderVariants;
// Links checked so far.
int linkCount = 0;

// std::exit does not unwind the stack, so locals of the callers are not destroyed. Being noreturn,
// it lets callers treat the code after their check as the success path.
[[noreturn]] void failWithLog(const std::string& log) {
  std::cout << log << std::endl;
  pauseConsole();
  std::exit(1);
}

// A stage compiled from another stage's source with a define: the flat-coloured lit surfaces
// are the textured ones with a colour uniform in place of the texture.
struct SharedStage {
  const char* path;
  const char* source;
  const char* define;
};
constexpr SharedStage kSharedStages[] = {
    {"Shader/colorShader.frag", "Shader/vbo_vao.frag", "FLAT_COLOUR"},
};

// Compares the whole path exactly, so another spelling of a listed path counts as an ordinary
// file. The result points into the constant table and stays valid for the whole run; null means
// the path is its own source.
const SharedStage* sharedStage(const std::string& path) {
  for (const SharedStage& stage : kSharedStages)
    if (path == stage.path) return &stage;
  return nullptr;
}

// The view distances every stage may read, as "#define" lines.
std::string viewDistanceDefines() {
  // The fixed text takes 57 characters, which leaves 102 for the three numbers and one for the
  // terminator. "%.4f" writes a decimal point, so a distance of 100 arrives as 100.0000, a float
  // literal in GLSL and not an int.
  char lines[160];
  std::snprintf(lines, sizeof lines,
                "#define FAR_PLANE %.4f\n#define FADE_START %.4f\n#define FADE_END %.4f\n", kFarPlane,
                kFadeStart, kFadeEnd);
  return lines;
}

}  // namespace

std::string readShaderSource(const std::string& path) {
  const SharedStage* shared = sharedStage(path);
  const std::string file = shared != nullptr ? shared->source : path;
  std::ifstream stream(file);
  if (!stream.good()) failWithLog("ERROR: Load file '" + file + "'.");
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

std::string withDefines(const std::string& source, const std::vector<std::string>& defines) {
  std::string preamble = viewDistanceDefines();
  // An empty name means no define; writing it out would give a bare "#define", which does not
  // compile.
  for (const std::string& define : defines)
    if (!define.empty()) preamble += "#define " + define + "\n";
  // Right after the #version line, which must stay first; #line keeps the driver's log
  // pointing at the file's own line numbers.
  const size_t versionLine = source.rfind("#version", 0) == 0 ? source.find('\n') : std::string::npos;
  if (versionLine == std::string::npos) return preamble + "#line 1\n" + source;
  return source.substr(0, versionLine + 1) + preamble + "#line 2\n" + source.substr(versionLine + 1);
}

void compileShaderFile(const std::string& path, GLenum stageType, GlShaderStage& stage,
                       const std::string& define) {
  const SharedStage* shared = sharedStage(path);
  const std::string source =
      withDefines(readShaderSource(path), {shared != nullptr ? shared->define : "", define});

  stage = GlShaderStage::create(stageType);
  if (!stage) fatalError("ERROR: Could not create Shader.");
  const GLuint handle = stage;

  // The null length array makes GL read up to the terminating zero. GL copies the text during the
  // call, so the local string need not outlive it.
  const char* text = source.c_str();
  glShaderSource(handle, 1, &text, nullptr);
  glCompileShader(handle);

  GLint compiled = GL_FALSE;
  glGetShaderiv(handle, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return;

  GLint length = 0;
  glGetShaderiv(handle, GL_INFO_LOG_LENGTH, &length);
  // GL's length includes the terminator and is 0 when there is no log; the minimum of one zeroed
  // byte keeps the buffer printable as an empty string.
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetShaderInfoLog(handle, static_cast<GLsizei>(log.size()), nullptr, log.data());
  const std::string named =
      shared != nullptr ? "'" + std::string(shared->source) + "' (as '" + path + "')" : "'" + path + "'";
  failWithLog(std::string(log.data()) + "\nERROR: Could not compile " + named + ".");
}

void Shader::createProgram() {
  program = GlProgram::create();
  if (!program) fatalError("ERROR: Could not create Program.");
}

namespace {

// Leaves out the outer quotes because checkProgramLinked adds them: a.vert and a.frag join as
// a.vert', 'a.frag and print as 'a.vert', 'a.frag'.
std::string joinedFiles(std::initializer_list<const std::string*> paths) {
  std::string joined;
  for (const std::string* path : paths) {
    if (path->empty()) continue;
    if (!joined.empty()) joined += "', '";
    joined += *path;
  }
  return joined;
}

}  // namespace

Shader::Shader(const std::string& vertexPath, const std::string& fragmentPath, const ShaderDefine& define)
    : files(joinedFiles({&vertexPath, &fragmentPath})) {
  createProgram();
  if (!vertexPath.empty()) compileShaderFile(vertexPath, GL_VERTEX_SHADER, vertexShader, define.name);
  if (!fragmentPath.empty()) compileShaderFile(fragmentPath, GL_FRAGMENT_SHADER, fragmentShader, define.name);
  linkProgram();
}

Shader::Shader(const std::string& vertexPath, const std::string& fragmentPath,
               const std::string& geometryPath)
    : files(joinedFiles({&vertexPath, &geometryPath, &fragmentPath})) {
  createProgram();
  if (!vertexPath.empty()) compileShaderFile(vertexPath, GL_VERTEX_SHADER, vertexShader);
  if (!geometryPath.empty()) compileShaderFile(geometryPath, GL_GEOMETRY_SHADER, geometryShader);
  if (!fragmentPath.empty()) compileShaderFile(fragmentPath, GL_FRAGMENT_SHADER, fragmentShader);
  linkProgram();
}

// The program goes first; its stages are deleted with it.
Shader::~Shader() { program.reset(); }

// Runs after the stages are compiled, since only non-empty stages are attached. A reference
// obtained earlier from meshUniforms() dangles after this call.
void Shader::linkProgram() {
  meshUniforms_.reset();  // a relinked program may place its uniforms anew
  if (vertexShader) glAttachShader(program, vertexShader);
  if (fragmentShader) glAttachShader(program, fragmentShader);
  if (geometryShader) glAttachShader(program, geometryShader);
  glLinkProgram(program);
  checkProgramLinked(program, files);
}

int programsLinked() { return linkCount; }

void checkProgramLinked(GLuint program, const std::string& files) {
  ++linkCount;
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == GL_TRUE) return;

  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  failWithLog(std::string(log.data()) + "\nERROR: Could not link '" + files + "'.");
}

// The strings must match the GLSL names exactly, and some differ from the fields, such as
// view_proj and M_Vl_Pl_L. The program must already be linked; a uniform the linker dropped as
// unused also gives -1.
MeshUniforms::MeshUniforms(GLuint program)
    : model(glGetUniformLocation(program, "model")),
      viewProj(glGetUniformLocation(program, "view_proj")),
      normalMatrix(glGetUniformLocation(program, "normalMatrix")),
      camera(glGetUniformLocation(program, "camera")),
      lightSpace(glGetUniformLocation(program, "M_Vl_Pl_L")),
      renderShadow(glGetUniformLocation(program, "renderShadow")),
      shadowMap(glGetUniformLocation(program, "shadowMap")),
      lightDirection(glGetUniformLocation(program, "lightDirection")),
      prevMVP(glGetUniformLocation(program, "prevMVP")),
      motionBlurEnabled(glGetUniformLocation(program, "motionBlurEnabled")),
      deltaTime(glGetUniformLocation(program, "deltaTime")),
      sceneTexture(glGetUniformLocation(program, "sceneTexture")),
      screenSize(glGetUniformLocation(program, "screenSize")),
      color(glGetUniformLocation(program, "color")),
      colorTexture(glGetUniformLocation(program, "color_texture")),
      clipPlane(glGetUniformLocation(program, "clipPlane")) {}

const MeshUniforms& Shader::meshUniforms() {
  if (!meshUniforms_) meshUniforms_ = std::make_unique<MeshUniforms>(program);
  return *meshUniforms_;
}

Shader* getShader(std::string vertexPath, std::string fragmentPath) {
  const std::string key = vertexPath + "/" + fragmentPath;
  auto found = shaderCache.find(key);
  if (found != shaderCache.end()) return found->second;
  // A failed build ends the process inside the constructor, so a null or half-built program never
  // reaches the cache.
  Shader* shader = new Shader(vertexPath, fragmentPath);
  shaderCache[key] = shader;
  return shader;
}

Shader* getShaderVariant(const std::string& vertexPath, const std::string& fragmentPath, const char* define) {
  const std::string key = vertexPath + "/" + fragmentPath;
  const std::string variantKey = key + "#" + define;
  auto found = shaderVariants.find(variantKey);
  if (found != shaderVariants.end()) return found->second;
  Shader* shader = nullptr;
  // A plain text search, so any occurrence of the name counts, even in a comment. Only the
  // fragment source is searched, though the define then goes to both stages.
  if (!fragmentPath.empty() && readShaderSource(fragmentPath).find(define) != std::string::npos) {
    shader = new Shader(vertexPath, fragmentPath, ShaderDefine{define});
    // The variant gets its own key, such as the pair's key followed by "#MOTION_BLUR", and is
    // owned there. The plain program below is already owned under the pair's key, so it is not
    // added again.
    shaderCache[variantKey] = shader;
  } else {
    shader = getShader(vertexPath, fragmentPath);
  }
  // Remembered in both cases, so a repeated request does not read the fragment file again.
  shaderVariants[variantKey] = shader;
  return shader;
}

Shader* getMotionBlurShader(const std::string& vertexPath, const std::string& fragmentPath) {
  return getShaderVariant(vertexPath, fragmentPath, kMotionBlurDefine);
}

Shader* getMotionVectorShader(const std::string& vertexPath, const std::string& fragmentPath) {
  return getShaderVariant(vertexPath, fragmentPath, kMotionVectorsDefine);
}

Shader* getShadowMapShader() {
  if (shadowMapShader == nullptr)
    shadowMapShader = getShader("Shader/shadowMapShader.vert", "Shader/empty.frag");
  return shadowMapShader;
}

// Pointers handed out by the getters dangle afterwards. Left uncleared, shaderVariants would keep
// returning deleted programs; with all three reset, a later request builds afresh.
void clearShaderCache() {
  for (auto& entry : shaderCache) delete entry.second;
  shaderCache.clear();
  shaderVariants.clear();
  shadowMapShader = nullptr;  // it was one of the programs just deleted
}
