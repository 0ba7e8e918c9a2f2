// ThreeFloats: three single-precision floats; RGB colours (0 to 1) and 3-vectors.
#pragma once

struct ThreeFloats {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  ThreeFloats() = default;
  ThreeFloats(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  ThreeFloats operator+(const ThreeFloats& o) const { return ThreeFloats(x + o.x, y + o.y, z + o.z); }
  ThreeFloats operator-(const ThreeFloats& o) const { return ThreeFloats(x - o.x, y - o.y, z - o.z); }
  ThreeFloats operator*(float s) const { return ThreeFloats(x * s, y * s, z * s); }
  ThreeFloats operator/(float s) const { return ThreeFloats(x / s, y / s, z / s); }
  ThreeFloats& operator+=(const ThreeFloats& o) { x += o.x; y += o.y; z += o.z; return *this; }
  ThreeFloats& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }

  // Equal when every component is equal (NaN never is); the game compares colours this way.
  bool operator==(const ThreeFloats& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const ThreeFloats& o) const { return !(*this == o); }
};

inline ThreeFloats operator*(float s, const ThreeFloats& v) { return ThreeFloats(s * v.x, s * v.y, s * v.z); }
