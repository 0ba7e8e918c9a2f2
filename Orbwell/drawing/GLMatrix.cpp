// GLMatrix: matrix products, the translate, scale and rotate operands, the orthographic projection.
#include "Orbwell/drawing/GLMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps a current 4 x 4 transform and composes further transforms onto it. translate, scale and
// rotate fill tempMatrix with an operand, then multiplyWithTemp moves the old matrix to
// scratchMatrix and writes the product into matrix. push and pop save and restore matrix around
// such changes. generateOrthoProjection overwrites matrix directly, in the other storage order, so
// its result does not compose with those operands.
void setIdentity(float* m) {
  std::fill(m, m + 16, 0.0f);
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

}  // namespace

GLMatrix::GLMatrix() {
  setIdentity(matrix);
  setIdentity(tempMatrix);
  setIdentity(scratchMatrix);
}

void GLMatrix::identity() { setIdentity(matrix); }

void GLMatrix::push() {
  boost::array<float, 16> saved;
  std::copy(matrix, matrix + 16, saved.begin());
  matrixStack.push(saved);
}

void GLMatrix::pop() {
  if (matrixStack.empty()) {
    setIdentity(matrix);
    return;
  }
  // Copied before the pop, because top() refers to an element that pop destroys.
  std::copy(matrixStack.top().begin(), matrixStack.top().end(), matrix);
  matrixStack.pop();
}

void GLMatrix::clear() {
  // Popped, not swapped with a new stack, which would allocate at every frame end.
  while (!matrixStack.empty()) matrixStack.pop();
}

void GLMatrix::translate(float x, float y, float z) {
  setIdentity(tempMatrix);
  tempMatrix[12] = x;
  tempMatrix[13] = y;
  tempMatrix[14] = z;
  multiplyWithTemp();
}

void GLMatrix::scale(float x, float y, float z) {
  std::fill(tempMatrix, tempMatrix + 16, 0.0f);
  tempMatrix[0] = x;
  tempMatrix[5] = y;
  tempMatrix[10] = z;
  tempMatrix[15] = 1.0f;
  multiplyWithTemp();
}

void GLMatrix::rotate(float angle, float x, float y, float z) {
  const float g = std::sqrt(x * x + y * y + z * z);
  if (g == 0.0f) {
    x = 0.0f;
    y = 0.0f;
    z = 1.0f;
  } else if (g != 1.0f) {
    x /= g;
    y /= g;
    z /= g;
  }
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const float t = 1.0f - c;
  float* m = tempMatrix;
  m[0] = x * x * t + c;
  m[1] = x * y * t - z * s;
  m[2] = x * z * t + y * s;
  m[3] = 0.0f;
  m[4] = x * y * t + z * s;
  m[5] = y * y * t + c;
  m[6] = y * z * t - x * s;
  m[7] = 0.0f;
  m[8] = x * z * t - y * s;
  m[9] = y * z * t + x * s;
  m[10] = z * z * t + c;
  m[11] = 0.0f;
  m[12] = 0.0f;
  m[13] = 0.0f;
  m[14] = 0.0f;
  m[15] = 1.0f;
  multiplyWithTemp();
}

void GLMatrix::multiplyWithTemp() {
  // Swapping arrays exchanges their elements, so matrix keeps its address while scratchMatrix
  // holds the left operand, which the loop still reads as it overwrites matrix.
  std::swap(matrix, scratchMatrix);
  const float* a = scratchMatrix;
  const float* b = tempMatrix;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      // After scale(2, 2, 1) on identity, translate(10, 0, 0) gives matrix[12] = 2 * 10 + 0 = 20:
      // the offset is scaled too.
      matrix[r + 4 * c] = a[r] * b[4 * c] + a[r + 4] * b[1 + 4 * c] + a[r + 8] * b[2 + 4 * c] +
                          a[r + 12] * b[3 + 4 * c];
    }
  }
}

void GLMatrix::generateOrthoProjection(float left, float right, float bottom, float top) {
  std::fill(matrix, matrix + 16, 0.0f);
  matrix[0] = 2.0f / (right - left);
  matrix[5] = 2.0f / (top - bottom);
  // For left 0, right 1280, bottom 720 and top 0, matrix[3] is -1 and matrix[7] is 1, so y = 720
  // maps to -2 + 1 = -1. Opposite sides must differ, as their difference is the divisor.
  matrix[3] = -(right + left) / (right - left);
  matrix[7] = -(top + bottom) / (top - bottom);
  matrix[10] = 1.0f;
  // The z translation of a depth range from -1 to 1: -(far + near) / (far - near), a negative zero.
  matrix[11] = -0.0f;
  matrix[15] = 1.0f;
}
