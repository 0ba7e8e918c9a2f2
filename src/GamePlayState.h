// GamePlayState: one match of the game: title screen, play between the square and the triangle,
// and the winner's screen until a restart.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/GameState.h"
#include "Orbwell/drawing/TextLayout.h"
#include "Orbwell/helper/ThreeFloats.h"
#include "Orbwell/helper/TwoFloats.h"
#include "src/Bars.h"
#include "src/ParticleGenerator.h"
#include "src/Square.h"
#include "src/Star.h"
#include "src/Triangle.h"
#include "src/Tweener.h"

class GenericFileSounder;

class GamePlayState : public GameState {
public:
  // Builds a match in the title phase and starts the music. The sounder must be a
  // GenericFileSounder (an empty cast fails the empty-pointer assertion at the first sound).
  GamePlayState(Application& application, boost::shared_ptr<Sounder>& sounder);
  ~GamePlayState() override {}

  // One tick: colour timer, players, collisions and win rule (or the star), bars, camera, particles.
  void update() override;
  // One frame; the drawer must not be empty.
  void draw(boost::shared_ptr<Drawer>& drawer, float interpolation) override;
  // "Escape" quits in every phase; may request a restart (the last thing it does).
  void keyDown(const std::wstring& action, const std::wstring& keyName, int modifier) override;
  void keyUp(const std::wstring& action, const std::wstring& keyName, int modifier) override;
  // Any button starts the match on the title screen and restarts it after the win.
  void mouseDown(int button, const TwoFloats& position) override;
  void mouseMove(const TwoFloats& position) override;
  std::wstring getName() const override { return L"GamePlayState"; }

  // Makes the game's only state.
  static GameStateCreator<GamePlayState> creator;
  // Allows the background bars; kept across matches for the whole run.
  static bool userBars;

  // Read-only views for tests and diagnostics.
  bool isWaitingToStart() const { return waitingToStart; }
  bool isGameOver() const { return gameOver; }
  const Square& getSquare() const { return square; }
  const Triangle& getTriangle() const { return triangle; }
  const TwoFloats& getCirclePos() const { return circlePos; }
  int getBackgroundIndex() const { return backgroundIndex; }
  int getSquareIndex() const { return squareIndex; }
  int getTriangleIndex() const { return triangleIndex; }
  int getCircleIndex() const { return circleIndex; }
  int getColourTimer() const { return colourTimer; }
  bool areBarsActive() const { return barsActive; }
  const Bars& getBars() const { return bars; }
  const Star& getStar() const { return star; }
  const TwoFloats& getCameraOffset() const { return cameraOffset; }
  float getCameraProgress() const { return cameraTween.getProgress(); }
  float getShakeAmount() const { return shakeAmount; }
  float getShakePhase() const { return shakePhase; }
  const ParticleGenerator& getParticles() const { return particles; }

private:
  friend class GamePlayStateProbe;  // test access for scripting match situations

  // Redraws the four colour indexes (leaning the circle towards the trailing player), the bars and the timer.
  void updateColours();
  // Places the circle at least 256 from its old place and both players, 48 inside the edges.
  void updateCircle();
  // A pickup by whichever player wears the circle's colour and is within 56 of it.
  void circleCollision();
  // The other player's tail pushes away a player who may collect.
  void tailCollision();
  // Ends the match when a player has 15 or more and leads.
  void checkWin();
  // The star's colour: the loser's, or the colour neither the background nor the players wear.
  const ThreeFloats& starColour() const;

  ThreeFloats colours[3];
  int backgroundIndex;
  int squareIndex;
  int triangleIndex;
  int circleIndex;
  int colourTimer;
  Square square;
  Triangle triangle;
  TwoFloats circlePos;
  bool waitingToStart;
  TextLayout titleLayout;
  Star star;
  bool gameOver;
  TwoFloats cameraOffset;
  STweener<TwoFloats> cameraTween;
  TwoFloats areaSize;
  Bars bars;
  bool barsActive;
  float shakePhase;
  float shakeAmount;
  ParticleGenerator particles;
  boost::shared_ptr<GenericFileSounder> sounder;
};
