// Triangle: the mouse player; glides towards its target and drags a rounded, textured tail.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/ThreeFloats.h"
#include "Orbwell/helper/TwoFloats.h"

class Drawer;

class Triangle {
public:
  static const int TailLength = 72;

  Triangle();
  // Places the triangle, makes the point its target and collapses its tail onto it.
  void setPosition(const TwoFloats& p);
  // The new target; nothing moves before the next update.
  void move(const TwoFloats& p) { target = p; }
  // One tick; inactive: spin only.
  void update(bool active);
  // Pushes the triangle 64 units away from a point of the other tail (both axes, tail unchanged).
  void collide(const TwoFloats& point);
  // The tail band and dots, then the body (at the newest point once the match is over).
  // Recolours the stored tail colours when `colour` changed.
  void draw(boost::shared_ptr<Drawer>& drawer, const ThreeFloats& colour, ThreeFloats background, bool gameOver);
  void incScore() { ++score; }

  const TwoFloats& getPosition() const { return position; }
  const TwoFloats& getTarget() const { return target; }
  float getRotation() const { return rotation; }
  int getScore() const { return score; }
  const std::vector<TwoFloats>& getTail() const { return tail; }
  const std::vector<ThreeFloats>& getTailColours() const { return tailColours; }

private:
  void drawDot(boost::shared_ptr<Drawer>& drawer, const TwoFloats& point, const ThreeFloats& colour);

  TwoFloats position;
  TwoFloats target;
  float rotation;
  int score;
  std::vector<TwoFloats> tail;  // TailLength points, oldest first
  std::vector<float> tailWidths;
  std::vector<ThreeFloats> tailColours;
  std::vector<float> tailAlphas;
};
