// TwoFloats: a pair of single-precision floats for positions, sizes, directions and scales.
#pragma once

struct TwoFloats {
  float x = 0.0f;
  float y = 0.0f;

  TwoFloats() = default;
  TwoFloats(float x_, float y_) : x(x_), y(y_) {}

  // Unit vector in the same direction; (0, 0) when the length is 0 or NaN.
  TwoFloats normal() const;
  // Euclidean length.
  float length() const;

  TwoFloats operator+(const TwoFloats& o) const { return TwoFloats(x + o.x, y + o.y); }
  TwoFloats operator-(const TwoFloats& o) const { return TwoFloats(x - o.x, y - o.y); }
  TwoFloats operator-() const { return TwoFloats(-x, -y); }
  TwoFloats operator*(float s) const { return TwoFloats(x * s, y * s); }
  TwoFloats operator/(float s) const { return TwoFloats(x / s, y / s); }
  // Component-wise product and quotient.
  TwoFloats operator*(const TwoFloats& o) const { return TwoFloats(x * o.x, y * o.y); }
  TwoFloats operator/(const TwoFloats& o) const { return TwoFloats(x / o.x, y / o.y); }
  TwoFloats& operator+=(const TwoFloats& o) { x += o.x; y += o.y; return *this; }
  TwoFloats& operator-=(const TwoFloats& o) { x -= o.x; y -= o.y; return *this; }
  TwoFloats& operator*=(float s) { x *= s; y *= s; return *this; }
  TwoFloats& operator/=(float s) { x /= s; y /= s; return *this; }

  // Equal when every component is equal (NaN never is).
  bool operator==(const TwoFloats& o) const { return x == o.x && y == o.y; }
  bool operator!=(const TwoFloats& o) const { return !(*this == o); }
};

inline TwoFloats operator*(float s, const TwoFloats& v) { return TwoFloats(s * v.x, s * v.y); }
inline TwoFloats operator+(float s, const TwoFloats& v) { return TwoFloats(s + v.x, s + v.y); }
inline TwoFloats operator-(float s, const TwoFloats& v) { return TwoFloats(s - v.x, s - v.y); }
inline TwoFloats operator/(float s, const TwoFloats& v) { return TwoFloats(s / v.x, s / v.y); }
