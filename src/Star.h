// Star: the winner's spinning, pulsing two-layer star.
#pragma once

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/ThreeFloats.h"
#include "Orbwell/helper/TwoFloats.h"

class Drawer;

class Star {
public:
  Star();
  // Moves the star and sets its spin per tick; rotation and pulse go on from where they are.
  void setPosition(const TwoFloats& p, float speed);
  // One tick: spin and pulse, each kept below 2 pi.
  void update();
  // "Star0" and "Star1" centred on the position, turned and pulsing a quarter period apart.
  void draw(boost::shared_ptr<Drawer>& drawer, const ThreeFloats& colour);

  const TwoFloats& getPosition() const { return position; }
  float getRotation() const { return rotation; }
  float getRotationSpeed() const { return rotationSpeed; }
  float getPulse() const { return pulse; }

private:
  TwoFloats position;
  float rotation;
  float rotationSpeed;
  float pulse;
};
