// GLMatrix: a 4 x 4 float matrix with a push and pop stack, the shader drawer's projection and modelview.
#pragma once

#include <stack>

#include <boost/array.hpp>

// Storage is column-major as OpenGL reads it: element r + 4 * c is row r, column c, a translation sits in
// elements 12, 13 and 14. generateOrthoProjection alone writes its matrix row by row (see there).
// Not thread-safe; only push allocates.
class GLMatrix {
public:
  GLMatrix();

  // matrix = identity.
  void identity();
  // Saves a copy of matrix on the stack.
  void push();
  // matrix = the matrix saved last, which leaves the stack; identity when nothing is saved.
  void pop();
  // Drops every saved matrix without allocating; matrix is unchanged.
  void clear();

  // matrix = matrix x translation by (x, y, z).
  void translate(float x, float y, float z);
  // matrix = matrix x scaling by (x, y, z).
  void scale(float x, float y, float z);
  // matrix = matrix x rotation by minus angle (radians) about the axis (x, y, z), normalised unless its
  // length is exactly 1; the z axis when its length is 0. About z a positive angle turns (1, 0, 0)
  // towards (0, -1, 0): counterclockwise on a drawing area whose y grows downwards.
  void rotate(float angle, float x, float y, float z);
  // matrix = matrix x tempMatrix (the operand the last translate, scale or rotate filled): the new
  // transform acts on a vertex before every earlier one.
  void multiplyWithTemp();

  // Overwrites matrix with the 2D orthographic projection of the rectangle, stored row by row: sent
  // untransposed, it maps a vertex used as a row vector (vertex x matrix), (left, top) to (-1, 1) and
  // (right, bottom) to (1, -1); z passes unchanged.
  void generateOrthoProjection(float left, float right, float bottom, float top);

  // The current matrix: its address is what the drawer hands to glUniformMatrix4fv, untransposed.
  float matrix[16];

private:
  float tempMatrix[16];
  float scratchMatrix[16];
  std::stack<boost::array<float, 16>> matrixStack;
};
