// ParticleGenerator: bursts of eight fading discs thrown from a point.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/ThreeFloats.h"
#include "Orbwell/helper/TwoFloats.h"

class Drawer;

class ParticleGenerator {
public:
  struct Particle {
    TwoFloats position;
    TwoFloats direction;  // unit vector
    float speed = 0.0f;
    float life = 0.0f;    // 1 when thrown, removed at 0 or below
    ThreeFloats colour;
  };

  ParticleGenerator();
  // Appends eight particles at the position (two unit draws each: angle, then speed).
  void trigger(const TwoFloats& position, const ThreeFloats& colour);
  // One tick for every particle; dead ones are removed.
  void update();
  // One "Blob" per particle, shrinking with its life; the interpolation is not used.
  void draw(boost::shared_ptr<Drawer>& drawer, float interpolation);

  void setGravity(const TwoFloats& g) { gravity = g; }
  void setColour(const ThreeFloats& c) { colour = c; }
  void setFadeColour(const ThreeFloats& c) { fadeColour = c; }

  const std::vector<Particle>& getParticles() const { return particles; }
  // Test aid: the live particles may be replaced to script their speeds.
  std::vector<Particle>& editParticles() { return particles; }

private:
  std::vector<Particle> particles;
  float minSpeed;
  float maxSpeed;
  TwoFloats gravity;
  ThreeFloats colour;
  ThreeFloats fadeColour;
};
