// Square: the keyboard player; moves one axis at a time and drags a rectilinear tail.
#pragma once

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/ThreeFloats.h"
#include "Orbwell/helper/TwoFloats.h"

class Drawer;

class Square {
public:
  static const int TailLength = 72;

  Square();
  // Places the square and collapses its whole tail onto the point; held directions stay.
  void setPosition(const TwoFloats& p);
  // "P1Up", "P1Down", "P1Left", "P1Right" push their vector on the held-direction stack; others ignored.
  void keyDown(const std::wstring& action);
  // Removes the newest held entry of that direction, if any.
  void keyUp(const std::wstring& action);
  // One tick in a drawing area of that size; inactive: spin only.
  void update(const TwoFloats& area, bool active);
  // Pushes the square 64 units away from a point of the other tail, along one axis; advances the tail.
  void collide(const TwoFloats& point);
  // The tail as filled rectangles, then the body at the third-newest tail point.
  void draw(boost::shared_ptr<Drawer>& drawer, const ThreeFloats& colour, ThreeFloats background);
  void incScore() { ++score; }

  const TwoFloats& getPosition() const { return position; }
  float getRotation() const { return rotation; }
  int getScore() const { return score; }
  const std::vector<TwoFloats>& getDirections() const { return directions; }
  const std::vector<TwoFloats>& getTail() const { return tail; }

private:
  void advanceTail();

  TwoFloats position;
  float rotation;
  int score;
  std::vector<TwoFloats> directions;
  std::vector<TwoFloats> tail;  // TailLength points, oldest first
};
