// Bars: the optional moving background (sliding bars, octagon rings or a pulsing checkerboard),
// drawn in the two players' colours and slowly turning about the drawing-area centre.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/ThreeFloats.h"
#include "Orbwell/helper/TwoFloats.h"

class Drawer;

class Bars {
public:
  struct Bar {
    float x = 0;           // centre, drawing-area pixels
    float y = 0;
    float width = 0;       // factor of 256 pixels; its sign does not matter
    float xSpeed = 0;      // pixels per tick
    float widthSpeed = 0;  // per tick
    int colourIndex = 0;   // 0: first colour, 1: second
  };

  Bars();
  // Chooses a new effect (random draws) for an area of that size; the angle is kept.
  void reset(const TwoFloats& areaSize);
  // One tick of 1/60 s.
  void update();
  // Draws the effect in colour A (first) and B (second); leaves the drawer's transform as it found it.
  void draw(boost::shared_ptr<Drawer>& drawer, const ThreeFloats& colourA, const ThreeFloats& colourB);

  const std::vector<Bar>& getBars() const { return bars; }
  bool hasRings() const { return rings; }
  bool hasChecker() const { return checker; }
  float getCheckerPhase() const { return checkerPhase; }
  float getAngle() const { return angle; }
  float getAngleSpeed() const { return angleSpeed; }

private:
  std::vector<Bar> bars;
  bool rings;
  bool checker;
  float checkerPhase;
  int checkerColour;
  float angle;
  float angleSpeed;
};
