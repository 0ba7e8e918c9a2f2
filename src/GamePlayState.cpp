// GamePlayState: the match's phases, input, tick order, colour draws, circle, collisions and drawing.
#include "src/GamePlayState.h"

#include <cmath>

#include "Orbwell/AppSettings.h"
#include "Orbwell/drawing/Drawer.h"
#include "Orbwell/helper/MathConstants.h"
#include "Orbwell/helper/Random.h"
#include "Orbwell/sound/GenericFileSounder.h"

GameStateCreator<GamePlayState> GamePlayState::creator;
bool GamePlayState::userBars = true;

namespace {
const float AnnouncePan = 0.5f;       // centre
const int ColourTimeBase = 120;       // ticks between colour draws: 120 to 239
const int ColourTimeRange = 120;
const float StartOffset = 256.0f;     // players start this far left and right of the centre
const float CircleEdge = 48.0f;       // the circle stays this far inside every edge
const float CircleClearance = 256.0f; // from its old place and from both players
const int MaxCircleTries = 1000;      // bounds the search on areas too small for the clearance
const float PickupDistance = 56.0f;
const float TailReach = 64.0f;        // tail midpoints closer than this push a player
const int WinningScore = 15;
const float CameraIncrement = 0.01f;  // the pan to the winner takes 100 ticks
const float WinnerSpin = 0.01f;       // the star turns against the winner's own spin
const float ShakeDecay = 0.05f;       // per frame: about 20 frames of wobble
const float ShakeWidth = 6.0f;
const float ShakeStep = 0.15f;        // phase per frame
const float CircleHalf = 24.5f;       // top-left offset of the 51-pixel "Circle"
const float DotSpacing = 38.0f;       // score dots: spacing and distance from the edges
const float DotHalf = 15.0f;          // half of the 30-pixel "ScoreDot"
const TwoFloats TitlePosition(32, 96);
const TwoFloats ShadowOffset(2, 2);

// 1: the square has won, 2: the triangle, 0: nobody (ties at 15 or more go on).
int winnerOf(int squareScore, int triangleScore) {
  if (squareScore >= WinningScore && triangleScore < squareScore) return 1;
  if (triangleScore >= WinningScore && squareScore < triangleScore) return 2;
  return 0;
}
}  // namespace

GamePlayState::GamePlayState(Application& application, boost::shared_ptr<Sounder>& sounderIn)
    : GameState(application, sounderIn),
      backgroundIndex(0),
      squareIndex(0),
      triangleIndex(0),
      circleIndex(0),
      colourTimer(ColourTimeBase + Random::getGlobal().pick(ColourTimeRange)),
      circlePos(0, 0),
      waitingToStart(true),
      gameOver(false),
      cameraOffset(0, 0),
      cameraTween(cameraOffset, TwoFloats(0, 0), CameraIncrement),
      areaSize(0, 0),
      barsActive(false),
      shakePhase(0.0f),
      shakeAmount(0.0f),
      sounder(boost::dynamic_pointer_cast<GenericFileSounder>(sounderIn)) {
  colours[0] = ThreeFloats(1, 1, 1);
  colours[1] = ThreeFloats(0, 0, 0);
  colours[2] = ThreeFloats(1, 0, 0);
  areaSize = getDrawingAreaSize();
  square.setPosition(TwoFloats(areaSize.x * 0.5f - StartOffset, areaSize.y * 0.5f));
  triangle.setPosition(TwoFloats(areaSize.x * 0.5f + StartOffset, areaSize.y * 0.5f));
  setMousePos(triangle.getPosition());
  backgroundIndex = 2;  // red background, white square, black triangle and circle
  squareIndex = 0;
  triangleIndex = 1;
  circleIndex = 1;
  updateCircle();
  cameraTween.setProgress(1.0f);  // idle until a win
  sounder->playMusic(L"Music");
}

void GamePlayState::update() {
  if (--colourTimer <= 0) updateColours();
  square.update(areaSize, !gameOver);
  triangle.update(!gameOver);
  if (gameOver) {
    star.update();
  } else {
    circleCollision();
    tailCollision();
    checkWin();
  }
  if (barsActive) bars.update();
  if (cameraTween.getProgress() < 1.0f) cameraTween.tick(1.0f);
  particles.update();
}

void GamePlayState::checkWin() {
  const int winner = winnerOf(square.getScore(), triangle.getScore());
  if (winner == 0) return;
  gameOver = true;
  const TwoFloats at = winner == 1 ? square.getPosition() : triangle.getPosition();
  star.setPosition(at, winner == 1 ? -WinnerSpin : WinnerSpin);
  cameraTween.reset(at - areaSize * 0.5f);
}

void GamePlayState::keyDown(const std::wstring& action, const std::wstring& /*keyName*/, int /*modifier*/) {
  if (action == L"Escape") {
    quit();
    return;
  }
  if (waitingToStart) {
    if (action == L"Action") {
      waitingToStart = false;
      sounder->triggerSound(L"AnnounceGo", AnnouncePan);
    } else if (action == L"DrawBars") {
      userBars = !userBars;
    }
  } else if (!gameOver) {
    square.keyDown(action);
  } else if (action == L"Action") {
    sounder->triggerSound(L"AnnounceAgain", AnnouncePan);
    nextState(L"GamePlayState", L"");  // this state may be gone after the request
  }
}

void GamePlayState::keyUp(const std::wstring& action, const std::wstring& /*keyName*/, int /*modifier*/) {
  if (!waitingToStart && !gameOver) square.keyUp(action);
}

void GamePlayState::mouseDown(int /*button*/, const TwoFloats& /*position*/) {
  if (waitingToStart) {
    sounder->triggerSound(L"AnnounceGo", AnnouncePan);
    waitingToStart = false;
  } else if (gameOver) {
    sounder->triggerSound(L"AnnounceAgain", AnnouncePan);
    nextState(L"GamePlayState", L"");  // this state may be gone after the request
  }
}

void GamePlayState::mouseMove(const TwoFloats& position) {
  if (!waitingToStart && !gameOver) triangle.move(position);
}

void GamePlayState::updateColours() {
  Random& random = Random::getGlobal();
  // Positive while the triangle leads; a lead of 6 or more counts as 6.
  float bias = float(triangle.getScore() - square.getScore()) / 6.0f;
  if (bias < -1.0f) bias = -1.0f;
  if (bias > 1.0f) bias = 1.0f;

  backgroundIndex = random.pick(3);
  do {
    squareIndex = random.pick(3);
  } while (squareIndex == backgroundIndex);
  triangleIndex = squareIndex;
  // Three times in four the players wear different colours.
  if (random.unitDraw() < 0.75f) {
    while (triangleIndex == squareIndex || triangleIndex == backgroundIndex) triangleIndex = random.pick(3);
  }

  // The circle leans towards the trailing player.
  const float u = random.unitDraw();
  if (bias == 0.0f) circleIndex = u < 0.5f ? squareIndex : triangleIndex;
  else if (bias < 0.0f) circleIndex = u < 0.66f + 0.34f * std::fabs(bias) ? triangleIndex : squareIndex;
  else circleIndex = u < 0.66f + 0.34f * bias ? squareIndex : triangleIndex;

  if (userBars) {
    bool switchedOn = false;
    if (!barsActive && random.unitDraw() > 0.72f) {
      barsActive = true;
      bars.reset(areaSize);
      switchedOn = true;
    }
    if (!switchedOn && random.unitDraw() > 0.5f) barsActive = false;
  } else {
    barsActive = false;
  }

  colourTimer = ColourTimeBase + random.pick(ColourTimeRange);
}

void GamePlayState::updateCircle() {
  Random& random = Random::getGlobal();
  const TwoFloats old = circlePos;
  TwoFloats best = old;
  float bestClearance = -1.0f;
  for (int attempt = 0; attempt < MaxCircleTries; ++attempt) {
    TwoFloats candidate;
    candidate.x = random.unitDraw() * (areaSize.x - 2.0f * CircleEdge) + CircleEdge;
    candidate.y = random.unitDraw() * (areaSize.y - 2.0f * CircleEdge) + CircleEdge;
    const float clearance = std::fmin((candidate - old).length(),
                                      std::fmin((candidate - square.getPosition()).length(),
                                                (candidate - triangle.getPosition()).length()));
    if (clearance >= CircleClearance) {
      circlePos = candidate;
      return;
    }
    // On an area too small for the clearance, the roomiest place tried is taken.
    if (clearance > bestClearance) {
      bestClearance = clearance;
      best = candidate;
    }
  }
  circlePos = best;
}

void GamePlayState::circleCollision() {
  const ThreeFloats& circleColour = colours[circleIndex];
  const bool triangleCollects = circleColour == colours[triangleIndex] &&
                                (circlePos - triangle.getPosition()).length() < PickupDistance;
  const bool squareCollects =
      circleColour == colours[squareIndex] && (circlePos - square.getPosition()).length() < PickupDistance;
  if (!triangleCollects && !squareCollects) return;

  const TwoFloats burst = circlePos;
  if (triangleCollects && squareCollects) {
    square.incScore();
    triangle.incScore();
    const int winner = winnerOf(square.getScore(), triangle.getScore());
    if (winner == 1) {
      sounder->triggerSound(L"AnnounceSquareWins", AnnouncePan);
    } else if (winner == 2) {
      sounder->triggerSound(L"AnnounceTriangleWins", AnnouncePan);
    } else {
      sounder->triggerSound(L"AnnounceSquarePoint", AnnouncePan);
      sounder->triggerSound(L"AnnounceTrianglePoint", AnnouncePan);
    }
    updateColours();
    updateCircle();
  } else if (triangleCollects) {
    triangle.incScore();
    updateColours();
    updateCircle();
    const bool wins = winnerOf(square.getScore(), triangle.getScore()) == 2;
    sounder->triggerSound(wins ? L"AnnounceTriangleWins" : L"AnnounceTrianglePoint", AnnouncePan);
  } else {
    square.incScore();
    updateColours();
    updateCircle();
    const bool wins = winnerOf(square.getScore(), triangle.getScore()) == 1;
    sounder->triggerSound(wins ? L"AnnounceSquareWins" : L"AnnounceSquarePoint", AnnouncePan);
  }
  shakeAmount = 1.0f;
  particles.trigger(burst, colours[circleIndex]);
}

void GamePlayState::tailCollision() {
  // Midpoints of consecutive tail points of `tail` that lie within reach of `position`, averaged.
  auto push = [](const std::vector<TwoFloats>& tail, const TwoFloats& position, TwoFloats& average) {
    TwoFloats sum(0, 0);
    int taken = 0;
    for (size_t i = 0; i + 1 < tail.size(); ++i) {
      const TwoFloats mid = (tail[i] + tail[i + 1]) * 0.5f;
      if ((mid - position).length() < TailReach) {
        sum += mid;
        ++taken;
      }
    }
    if (taken == 0) return false;
    average = sum / float(taken);
    return true;
  };
  TwoFloats point;
  if (circleIndex == squareIndex && push(triangle.getTail(), square.getPosition(), point)) square.collide(point);
  if (circleIndex == triangleIndex && push(square.getTail(), triangle.getPosition(), point))
    triangle.collide(point);
}

const ThreeFloats& GamePlayState::starColour() const {
  if (squareIndex != triangleIndex) {
    return square.getScore() > triangle.getScore() ? colours[triangleIndex]
           : triangle.getScore() > square.getScore() ? colours[squareIndex]
                                                      : colours[triangleIndex];
  }
  for (int i = 0; i < 3; ++i) {
    if (i != backgroundIndex && i != squareIndex) return colours[i];
  }
  return colours[triangleIndex];  // not reached: three colours, two excluded at most
}

void GamePlayState::draw(boost::shared_ptr<Drawer>& drawer, float interpolation) {
  const ThreeFloats& background = colours[backgroundIndex];
  const ThreeFloats& squareColour = colours[squareIndex];
  const ThreeFloats& triangleColour = colours[triangleIndex];

  drawer->fillRect(TwoFloats(0, 0), drawer->getDrawingAreaSize(), background, 1.0f);
  if (shakeAmount > 0.0f) {
    shakeAmount -= ShakeDecay;
    drawer->translate(TwoFloats(std::sin(shakePhase * TwoPi) * ShakeWidth * shakeAmount, 0));
    shakePhase += ShakeStep;
    if (shakePhase > 1.0f) shakePhase -= 1.0f;
  }
  if (barsActive) bars.draw(drawer, squareColour, triangleColour);

  drawer->translate(-cameraOffset);
  if (gameOver) star.draw(drawer, starColour());
  if (!waitingToStart && !gameOver) {
    drawer->drawImage(L"Circle", circlePos - TwoFloats(CircleHalf, CircleHalf), TwoFloats(1, 1),
                      colours[circleIndex], 1.0f);
  }
  square.draw(drawer, squareColour, background);
  triangle.draw(drawer, triangleColour, background, gameOver);
  particles.draw(drawer, interpolation);
  drawer->translate(cameraOffset);

  static const std::wstring scoreDot = L"ScoreDot";  // made once, not per point
  const float dotY = areaSize.y - DotSpacing - DotHalf;
  for (int i = 0; i < square.getScore(); ++i) {
    drawer->drawImage(scoreDot, TwoFloats(DotSpacing + DotSpacing * i - DotHalf, dotY), TwoFloats(1, 1),
                      squareColour, 1.0f);
  }
  for (int i = 0; i < triangle.getScore(); ++i) {
    drawer->drawImage(scoreDot, TwoFloats(areaSize.x - DotSpacing - DotSpacing * i - DotHalf, dotY),
                      TwoFloats(1, 1), triangleColour, 1.0f);
  }

  if (waitingToStart) {
    const ThreeFloats black(0, 0, 0);
    if (barsActive) {
      drawer->drawText(AppSettings::applicationName, L"TitleFont", titleLayout, TitlePosition + ShadowOffset,
                       areaSize.x, TextLayout::Left, 1.0f, black, 1.0f);
    }
    // A black title would vanish into the shadow: it turns red over the bars.
    const ThreeFloats titleColour = (barsActive && squareColour == black) ? ThreeFloats(1, 0, 0) : squareColour;
    drawer->drawText(AppSettings::applicationName, L"TitleFont", titleLayout, TitlePosition, areaSize.x,
                     TextLayout::Left, 1.0f, titleColour, 1.0f);
  }
}
