// ParticleGenerator: throwing, moving, ageing and drawing the particles.
#include "src/ParticleGenerator.h"

#include <cmath>

#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/helper/MathConstants.h"
#include "Orbwell/helper/Random.h"

namespace {
const int BurstSize = 8;
const float StepFactor = 0.66f;  // distance per tick per unit of speed
const float BlobHalf = 8.0f;     // half the drawn size of the 32-pixel blob at scale 0.5
const float BlobScale = 0.5f;
}  // namespace

ParticleGenerator::ParticleGenerator()
    : minSpeed(0.5f), maxSpeed(6.0f), gravity(0, 0), colour(1, 1, 1), fadeColour(1, 1, 1) {}

void ParticleGenerator::trigger(const TwoFloats& position, const ThreeFloats& particleColour) {
  Random& random = Random::getGlobal();
  for (int i = 0; i < BurstSize; ++i) {
    Particle p;
    p.position = position;
    const float angle = random.unitDraw() * TwoPi;
    p.direction = TwoFloats(std::sin(angle), std::cos(angle));
    p.speed = minSpeed + random.unitDraw() * (maxSpeed - minSpeed);
    p.life = 1.0f;
    p.colour = particleColour;
    particles.push_back(p);
  }
}

void ParticleGenerator::update() {
  // From the back, so that erasing does not skip a particle.
  for (int i = static_cast<int>(particles.size()) - 1; i >= 0; --i) {
    Particle& p = particles[i];
    p.position += p.direction * StepFactor * p.speed;
    p.direction = (p.direction + gravity).normal();
    // Every particle travels about the same distance: faster ones die sooner.
    p.life -= 0.5f * p.speed / (maxSpeed * maxSpeed);
    if (p.life <= 0.0f) particles.erase(particles.begin() + i);
  }
}

void ParticleGenerator::draw(boost::shared_ptr<Drawer>& drawer, float /*interpolation*/) {
  static const std::wstring blob = L"Blob";  // made once, not per particle
  for (const Particle& p : particles) {
    drawer->drawImage(blob, p.position - TwoFloats(BlobHalf * p.life, BlobHalf * p.life),
                      TwoFloats(BlobScale * p.life, BlobScale * p.life), p.colour, 1.0f);
  }
}
