// MathConstants: pi and a full turn in radians, in single precision like every angle in the engine and game.
#pragma once

const float Pi = 3.14159265358979f;
const float TwoPi = 6.28318530717959f;  // exactly 2 * Pi in float
