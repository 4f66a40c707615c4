/*
 * Sets up one small vertex array once and reuses it for each line. A draw overwrites the two end
 * points, sets the uniforms and issues a single GL_LINES call. It leaves the line program current
 * and the vertex buffer bound.
 */
#include "render/LineRenderer.h"

#include <glm/gtc/type_ptr.hpp>

#include "render/Shader.h"

LineRenderer::LineRenderer() {
  program = getShader("Shader/line.vert", "Shader/line.frag");

  const GLfloat start[6] = {0.333f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
  vertexArray = GlVertexArray::create();
  glBindVertexArray(vertexArray);
  vertexBuffer = GlBuffer::create();
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(start), start, GL_DYNAMIC_DRAW);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);

  const GLuint indices[6] = {0, 1, 2, 3, 4, 5};
  indexBuffer = GlBuffer::create();
  // The vertex array records this binding, so it must be made while the array is bound; draw then
  // needs no index bind of its own.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_DYNAMIC_DRAW);
  // The line program reads only location 0; location 2 mirrors it for programs that take
  // their input where the meshes keep texture coordinates.
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(2);

  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
}

void LineRenderer::draw(const float (&ends)[6], glm::vec3 colour, const glm::mat4& viewProjection) {
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  // `ends` is a reference to an array, so sizeof gives all 24 bytes, exactly the buffer's size.
  glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(ends), ends);

  const glm::mat4 model(1.0f);
  const GLuint name = program->program;
  // glUniform calls write to the current program, so this comes before them.
  glUseProgram(name);
  glUniform3f(glGetUniformLocation(name, "color"), colour.x, colour.y, colour.z);
  glUniformMatrix4fv(glGetUniformLocation(name, "model"), 1, GL_FALSE, glm::value_ptr(model));
  glUniformMatrix4fv(glGetUniformLocation(name, "view_proj"), 1, GL_FALSE, glm::value_ptr(viewProjection));

  glBindVertexArray(vertexArray);
  // Two indices, 0 and 1, are read; the other four stay unused.
  glDrawElements(GL_LINES, 2, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}
