#pragma once
// Owners of GL object names. Each holds one name of one kind, deletes it in its destructor and
// can be moved but not copied, so whoever holds the owner is the one who deletes the object.
// An owner made with the default constructor (or moved from) holds 0 and deletes nothing.
//
// An owner converts to its name where GL wants a GLuint (glBindBuffer(GL_ARRAY_BUFFER, buffer));
// a name taken that way stays the owner's. Main thread only, with the game's context current
// whenever an owner that holds a name is destroyed.
#include <GL/glew.h>

#include <utility>

namespace gl {

template <class Kind>
class Object {
 public:
  Object() = default;
  // Takes over `name` (0 for none), which must be of this kind.
  explicit Object(GLuint name) : name_(name) {}
  ~Object() { reset(); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Object(Object&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  Object& operator=(Object&& other) noexcept {
    if (this != &other) {
      reset();
      name_ = std::exchange(other.name_, 0);
    }
    return *this;
  }

  // A fresh object of this kind (Kind::create's arguments, e.g. a shader stage's type).
  template <class... Args>
  static Object create(Args... args) {
    return Object(Kind::create(args...));
  }

  GLuint id() const { return name_; }
  operator GLuint() const { return name_; }
  explicit operator bool() const { return name_ != 0; }

  // Deletes the object now; the owner then holds 0.
  void reset() {
    if (name_ != 0) Kind::destroy(name_);
    name_ = 0;
  }

 private:
  GLuint name_ = 0;
};

struct BufferKind {
  static GLuint create() {
    GLuint name = 0;
    glGenBuffers(1, &name);
    return name;
  }
  static void destroy(GLuint name) { glDeleteBuffers(1, &name); }
};
struct VertexArrayKind {
  static GLuint create() {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    return name;
  }
  static void destroy(GLuint name) { glDeleteVertexArrays(1, &name); }
};
struct TextureKind {
  static GLuint create() {
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
  }
  static void destroy(GLuint name) { glDeleteTextures(1, &name); }
};
struct FramebufferKind {
  static GLuint create() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return name;
  }
  static void destroy(GLuint name) { glDeleteFramebuffers(1, &name); }
};
struct RenderbufferKind {
  static GLuint create() {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    return name;
  }
  static void destroy(GLuint name) { glDeleteRenderbuffers(1, &name); }
};
struct ProgramKind {
  static GLuint create() { return glCreateProgram(); }
  // A program still current would only be flagged for deletion and live on until it is not.
  static void destroy(GLuint name) {
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (static_cast<GLuint>(current) == name) glUseProgram(0);
    glDeleteProgram(name);
  }
};
struct ShaderStageKind {
  static GLuint create(GLenum stageType) { return glCreateShader(stageType); }
  static void destroy(GLuint name) { glDeleteShader(name); }
};

}  // namespace gl

using GlBuffer = gl::Object<gl::BufferKind>;
using GlVertexArray = gl::Object<gl::VertexArrayKind>;
using GlTexture = gl::Object<gl::TextureKind>;
using GlFramebuffer = gl::Object<gl::FramebufferKind>;
using GlRenderbuffer = gl::Object<gl::RenderbufferKind>;
using GlProgram = gl::Object<gl::ProgramKind>;
using GlShaderStage = gl::Object<gl::ShaderStageKind>;
