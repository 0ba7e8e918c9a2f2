// Square: movement, push-back and drawing of the keyboard player.
#include "src/Square.h"

#include <cmath>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/helper/MathConstants.h"

namespace {
const float Speed = 17.0f;      // units per tick
const float Margin = 80.0f;     // kept from each edge while moving by keys
const float Spin = 0.01f;       // radians per tick
const float PushDistance = 64.0f;
const float HalfBand = 15.0f;   // the tail is a 30-unit band
const float BodyHalf = 36.5f;   // centre of the 73-pixel body images
// Index 71 is the newest point, so the body trails the position by two ticks: at most 34 units
// under key movement, less than BodyHalf.
const int BodyPoint = 69;       // third-newest tail point: hides the tail's head

bool directionOf(const std::wstring& action, TwoFloats& vector) {
  if (action == L"P1Up") vector = TwoFloats(0, -1);
  else if (action == L"P1Down") vector = TwoFloats(0, 1);
  else if (action == L"P1Left") vector = TwoFloats(-1, 0);
  else if (action == L"P1Right") vector = TwoFloats(1, 0);
  else return false;
  return true;
}
}  // namespace

Square::Square() : position(0, 0), rotation(TwoPi), score(0), tail(TailLength, position) {}

void Square::setPosition(const TwoFloats& p) {
  position = p;
  // With all points equal, draw finds no steps and fills no band from the old place to the new
  // one.
  for (TwoFloats& t : tail) t = p;
}

void Square::keyDown(const std::wstring& action) {
  TwoFloats v;
  if (directionOf(action, v)) directions.push_back(v);
}

void Square::keyUp(const std::wstring& action) {
  TwoFloats v;
  if (!directionOf(action, v)) return;
  // Searching from the newest entry lets an earlier hold resume: with left then up held, releasing
  // up brings left back into force.
  for (int i = static_cast<int>(directions.size()) - 1; i >= 0; --i) {
    if (directions[i] == v) {
      directions.erase(directions.begin() + i);
      return;
    }
  }
}

// Dropping one point for each one added keeps the size at TailLength, which the fixed indexes in
// update and draw rely on.
void Square::advanceTail() {
  tail.erase(tail.begin());
  tail.push_back(position);
}

void Square::update(const TwoFloats& area, bool active) {
  rotation += Spin;
  if (rotation > TwoPi) rotation -= TwoPi;
  if (!active) {
    // The body stays put: the point it is drawn at follows the position.
    tail[BodyPoint] = position;
    return;
  }
  // Only the newest held direction counts, so a key step runs along one axis.
  if (!directions.empty()) {
    position += directions.back() * Speed;
    // In an area 1280 wide, x stays within 80 to 1200.
    if (position.x < Margin) position.x = Margin;
    else if (position.x > area.x - Margin) position.x = area.x - Margin;
    if (position.y < Margin) position.y = Margin;
    else if (position.y > area.y - Margin) position.y = area.y - Margin;
  }
  // Runs without a held key too, so the tail catches up and collapses onto a resting square.
  advanceTail();
}

void Square::collide(const TwoFloats& point) {
  const TwoFloats d = point - position;
  // For a point 40 right and 30 below, the distance is 50 and the full push is (-11.2, -8.4); x is
  // the larger part, so only x changes, by -11.2.
  const float dist = d.length();
  const TwoFloats n = d.normal();
  const TwoFloats c = position - n * (PushDistance - dist);
  // One axis only, so that consecutive tail points stay axis-aligned.
  if (std::fabs(c.x - position.x) > std::fabs(c.y - position.y)) position.x = c.x;
  else position.y = c.y;
  // The push gets a tail point of its own; otherwise it would merge with the next key step into
  // one diagonal step.
  advanceTail();
}

void Square::draw(boost::shared_ptr<Drawer>& drawer, const ThreeFloats& colour, ThreeFloats background) {
  enum Orientation { None, Horizontal, Vertical };
  Orientation last = None;
  for (int i = 0; i + 1 < TailLength; ++i) {
    const TwoFloats& a = tail[i];
    const TwoFloats& b = tail[i + 1];
    TwoFloats pos, size;
    if (a.x > b.x) {
      pos = TwoFloats(b.x, b.y - HalfBand);
      size = TwoFloats(a.x - b.x, 2 * HalfBand);
      // Fills the outer corner of a turn. Going up and then left from (200, 100) to (183, 100),
      // the rectangle reaches x 215 instead of 200, level with the vertical band's edge.
      if (last == Vertical) size.x += HalfBand;
      last = Horizontal;
    } else if (b.x > a.x) {
      pos = TwoFloats(a.x, a.y - HalfBand);
      size = TwoFloats(b.x - a.x, 2 * HalfBand);
      if (last == Vertical) {
        // Here the turn lies at the rectangle's left end, so its origin moves back as well as its
        // width growing.
        pos.x -= HalfBand;
        size.x += HalfBand;
      }
      last = Horizontal;
    } else if (a.y > b.y) {
      pos = TwoFloats(b.x - HalfBand, b.y);
      size = TwoFloats(2 * HalfBand, a.y - b.y);
      if (last == Horizontal) size.y += HalfBand;
      last = Vertical;
    } else if (b.y > a.y) {
      pos = TwoFloats(a.x - HalfBand, a.y);
      size = TwoFloats(2 * HalfBand, b.y - a.y);
      if (last == Horizontal) {
        pos.y -= HalfBand;
        size.y += HalfBand;
      }
      last = Vertical;
    } else {
      continue;  // no step: nothing to fill, the orientation stays
    }
    drawer->fillRect(pos, size, colour, 1.0f);
  }
  const TwoFloats p = tail[BodyPoint];
  const TwoFloats corner = p - TwoFloats(BodyHalf, BodyHalf);
  const TwoFloats pivot(BodyHalf, BodyHalf);
  // The back goes first in the background colour, over the tail, and the top is then drawn on it
  // in the player's colour.
  drawer->drawRotImage(L"SquareBack", corner, rotation, pivot, TwoFloats(1, 1), background, 1.0f);
  drawer->drawRotImage(L"SquareTop", corner, rotation, pivot, TwoFloats(1, 1), colour, 1.0f);
}
