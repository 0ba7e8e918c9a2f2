// Tests of the match: phases and input, win rule, colour draws, circle placement, pickups, tail pushes,
// camera, shake and the drawing of each phase. Uses a fake application, a recording drawer and the
// real sound player (no thread backend is registered here, so its worker never starts).
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Orbwell/helper/MathConstants.h"
#include "Orbwell/helper/Random.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "src/GamePlayState.h"
#include "support/FakeApplication.h"
#include "support/RecordingDrawer.h"

// Reaches into a match to script situations that would take many ticks of play.
class GamePlayStateProbe {
public:
  // Hands out a live reference, so a setPosition through it moves the player inside the match
  // itself. No tick runs, and nothing else in the match is told about the change.
  static Square& square(GamePlayState& s) { return s.square; }
  static Triangle& triangle(GamePlayState& s) { return s.triangle; }
  // Raises the scores one point at a time and cannot lower them: a player already at or above the
  // wanted score keeps what they have. No win check runs here, so a test can stand at 15:15 or
  // 15:14 with the match still in play.
  static void setScores(GamePlayState& s, int sq, int tri) {
    while (s.square.getScore() < sq) s.square.incScore();
    while (s.triangle.getScore() < tri) s.triangle.incScore();
  }
  // Takes indices into the palette (0 white, 1 black, 2 red) and checks nothing, so a test may set
  // up combinations that a colour draw would not produce. The next draw overwrites them, which is
  // why tests call this again after a pickup.
  static void setColours(GamePlayState& s, int background, int sq, int tri, int circle) {
    s.backgroundIndex = background;
    s.squareIndex = sq;
    s.triangleIndex = tri;
    s.circleIndex = circle;
  }
  static void setCircle(GamePlayState& s, const TwoFloats& p) { s.circlePos = p; }
  // Sets the ticks left until the next colour draw: with 2, the first tick changes nothing and the
  // second one draws.
  static void setColourTimer(GamePlayState& s, int t) { s.colourTimer = t; }
  // Flips the flag alone. The bar pattern stays whatever the last draw made it, so a test that
  // wants visible bars must first have drawn a pattern.
  static void setBarsActive(GamePlayState& s, bool on) { s.barsActive = on; }
  static void setArea(GamePlayState& s, const TwoFloats& a) { s.areaSize = a; }
  // Runs one colour draw without a tick, so players, particles and camera stay still while
  // thousands of draws are sampled.
  static void updateColours(GamePlayState& s) { s.updateColours(); }
  static void updateCircle(GamePlayState& s) { s.updateCircle(); }
  static void tailCollision(GamePlayState& s) { s.tailCollision(); }
};

namespace {

using P = GamePlayStateProbe;

// The order in Palette must match the colour indices of the match, since the tests look up
// expected colours by the index the match reports.
const ThreeFloats White(1, 1, 1), Black(0, 0, 0), Red(1, 0, 0);
const ThreeFloats Palette[3] = {White, Black, Red};

// A sound of a few silent frames under a name.
class SilentLoader : public SoundFileLoader {
public:
  // The base class gets an empty path because no file is read; getName() supplies the name under
  // which the match finds the sound.
  SilentLoader(const std::wstring& name, int frames) : SoundFileLoader(FilePath()), name(name), frames(frames) {}
  // Fills the buffer from startFrame on and advances the caller's position. The return value is
  // the frame index just past the last one written, counted from the start of the buffer, not the
  // number of new frames. With 64 frames in all, position 60, startFrame 10 and 128 samples, it
  // writes frames 10 to 13, leaves position at 64 and returns 14.
  int loadChunk(float* buffer, long long& position, int numSamples, int startFrame) override {
    int frame = startFrame;
    // numSamples counts single floats of interleaved stereo, hence the halving. The loop ends at
    // whichever comes first, the end of the buffer or the end of the sound.
    while (frame < numSamples / 2 && position < frames) {
      buffer[2 * frame] = buffer[2 * frame + 1] = 0.0f;
      ++frame;
      ++position;
    }
    return frame;
  }
  // Counted in frames, the same unit as position in loadChunk.
  long long getFileLength() const override { return frames; }
  float getSamplerate() const override { return 44100; }
  int getNumChannels() const override { return 2; }
  std::wstring getName() const override { return name; }

private:
  std::wstring name;
  long long frames;
};

// The names the tests expect the match to play. One that is not loaded here could not show up
// among the playing voices.
const wchar_t* const SoundNames[] = {L"Music", L"AnnounceAgain", L"AnnounceGo", L"AnnounceSquarePoint",
                                     L"AnnounceSquareWins", L"AnnounceTrianglePoint", L"AnnounceTriangleWins"};
// Short enough that a single drain() runs past the end of an announcement.
const int SoundFrames = 64;

// A match with everything it depends on. Members are built in the order they are declared and
// destroyed in reverse, so the state, declared last, goes before the application it was
// constructed with. The random generator is global and not part of this: building a second Match
// reseeds it for the first one too.
struct Match {
  FakeApplication app;
  boost::shared_ptr<GenericFileSounder> player{new GenericFileSounder()};
  boost::shared_ptr<Sounder> sounder{player};
  // A plain pointer kept for reading the recorded calls; the shared pointer on the next line owns
  // the object. It has to be declared before drawer, which is initialised from it.
  RecordingDrawer* recorder = new RecordingDrawer(TwoFloats(1280, 720));
  boost::shared_ptr<Drawer> drawer{recorder};
  boost::shared_ptr<GamePlayState> state;

  // The order matters: the area, the sounds and the seed must all be in place before the match is
  // built, because its constructor places players and circle, starts the music and draws random
  // numbers.
  explicit Match(int32_t seed = 12345, TwoFloats area = TwoFloats(1280, 720)) {
    app.drawingAreaSize = area;
    for (const wchar_t* name : SoundNames)
      player->loadSoundFileResource(boost::shared_ptr<SoundFileLoader>(new SilentLoader(name, SoundFrames)));
    Random::getGlobal().state = seed;
    state.reset(new GamePlayState(app, sounder));
  }
  GamePlayState& s() { return *state; }

  // Names of the voices playing, music included.
  std::multiset<std::wstring> playing() const {
    // A multiset, so that one sound playing on two voices shows up twice and an unwanted double
    // trigger fails the comparison.
    std::multiset<std::wstring> names;
    for (int i = 0; i < GenericFileSounder::NumVoices; ++i)
      if (player->getVoice(i).isActive()) names.insert(player->getVoice(i).getSoundName());
    return names;
  }
  // Plays the one-shots to their end, so that later checks see only new triggers.
  void drain() {
    // Room for 256 stereo frames, four times the length of a sound, so an announcement started
    // just before is over when the mixing call returns.
    std::vector<float> out(2 * 4 * SoundFrames);
    // The test pulls the audio itself; voices move on when audio is asked for, not when the match
    // ticks. Without this call an earlier announcement would still count as playing in the next
    // check.
    player->getAudio(nullptr, out.data(), 4 * SoundFrames);
  }
  // The announcements now playing (music left out).
  std::vector<std::wstring> announcements() const {
    // Filled from a sorted multiset, so the names come out in alphabetical order and not in the
    // order they were triggered.
    std::vector<std::wstring> names;
    for (const std::wstring& n : playing())
      if (n != L"Music") names.push_back(n);
    return names;
  }
  // Passes the action with an empty key name, so the match has to react to the action and not to
  // the physical key.
  void key(const std::wstring& action) { state->keyDown(action, L"", 0); }
  void keyUp(const std::wstring& action) { state->keyUp(action, L"", 0); }
  void click() { state->mouseDown(1, TwoFloats(10, 10)); }
  void ticks(int n) {
    for (int i = 0; i < n; ++i) state->update();
  }
  void frame() {
    // The recorder gathers calls until it is cleared; clearing first leaves exactly one frame to
    // check. References into the calls of an earlier frame are not valid after this.
    recorder->clear();
    state->draw(drawer, 0.0f);
  }
  // Makes the next tick a pickup by the square, the triangle or both.
  void preparePickup(bool bySquare, bool byTriangle) {
    // When both are to collect, they must wear the same colour, because the circle has just one.
    // The square is given white; the triangle is white too if shared, black otherwise.
    const int shared = bySquare && byTriangle;
    // The circle takes the collector's colour: index 0 if the square is involved, else the
    // triangle's index 1. In a single pickup the other player has the wrong colour and cannot
    // collect even when close by.
    P::setColours(s(), 2, 0, shared ? 0 : 1, bySquare ? 0 : 1);
    const TwoFloats circle(640, 360);
    P::setCircle(s(), circle);
    // The offsets put the square 20 and the triangle 30 from the centre, both inside the pickup
    // distance of 56.
    if (bySquare) P::square(s()).setPosition(circle + TwoFloats(-20, 0));
    if (byTriangle) P::triangle(s()).setPosition(circle + TwoFloats(0, 30));
    // Ends announcements from earlier steps, so that what plays after the next tick was triggered
    // by that tick.
    drain();
  }
};

std::vector<std::wstring> sorted(std::vector<std::wstring> v) {
  std::sort(v.begin(), v.end());
  return v;
}

float minDistance(const TwoFloats& p, const std::vector<TwoFloats>& others) {
  // Also the result for an empty list: a distance larger than any on the screen.
  float d = 1e9f;
  for (const TwoFloats& o : others) d = std::fmin(d, (p - o).length());
  return d;
}

// ---------------------------------------------------------------- construction and phases

TEST(GamePlayState, ConstructionSetsUpTheTitleScreen) {
  // Works out the expected timer by making the same draw from the same seed. Match seeds the
  // generator with 999 again, so this holds as long as the timer is the first number the
  // constructor draws.
  Random& r = Random::getGlobal();
  r.state = 999;
  const int timer = 120 + r.pick(120);
  Match m(999);
  EXPECT_EQ(m.s().getColourTimer(), timer);
  EXPECT_TRUE(m.s().isWaitingToStart());
  EXPECT_FALSE(m.s().isGameOver());
  EXPECT_EQ(m.s().getName(), L"GamePlayState");
  // The players start at 30 and 70 percent of the width and at half height: 0.3 * 1280 = 384 and
  // 0.7 * 1280 = 896.
  EXPECT_EQ(m.s().getSquare().getPosition(), TwoFloats(384, 360));
  EXPECT_EQ(m.s().getTriangle().getPosition(), TwoFloats(896, 360));
  // The mouse is put on the triangle's starting place, once. The triangle follows the mouse, so a
  // pointer left elsewhere would pull it away at the first motion.
  ASSERT_EQ(m.app.mousePositions.size(), 1u);
  EXPECT_EQ(m.app.mousePositions[0], TwoFloats(896, 360));
  // The title screen has fixed colours, red behind a white square and a black triangle, and not
  // drawn ones.
  EXPECT_EQ(m.s().getBackgroundIndex(), 2);
  EXPECT_EQ(m.s().getSquareIndex(), 0);
  EXPECT_EQ(m.s().getTriangleIndex(), 1);
  EXPECT_EQ(m.s().getCircleIndex(), 1);
  // A progress of 1 means that the camera is at rest, not that it has panned.
  EXPECT_EQ(m.s().getCameraProgress(), 1.0f);
  EXPECT_EQ(m.s().getCameraOffset(), TwoFloats(0, 0));
  EXPECT_FALSE(m.s().areBarsActive());
  const TwoFloats c = m.s().getCirclePos();
  // The origin counts as a third point to keep away from, next to the two starting places.
  EXPECT_GE(minDistance(c, {TwoFloats(0, 0), TwoFloats(384, 360), TwoFloats(896, 360)}), 256.0f);
  // Checked with an ASSERT because the index is used to fetch a voice on the next line, and a
  // negative one would be out of range.
  ASSERT_GE(m.player->getMusicIndex(), 0);
  EXPECT_EQ(m.player->getVoice(m.player->getMusicIndex()).getSoundName(), L"Music");
  EXPECT_EQ(m.playing(), std::multiset<std::wstring>{L"Music"});
}

TEST(GamePlayState, CreatorMakesAMatch) {
  FakeApplication app;
  // No sound is loaded into this player, so this also shows that a match can be created when its
  // music cannot be found.
  boost::shared_ptr<GenericFileSounder> player(new GenericFileSounder());
  boost::shared_ptr<Sounder> sounder(player);
  boost::shared_ptr<GameState> made = GamePlayState::creator.createInstance(app, sounder);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getName(), L"GamePlayState");
  EXPECT_TRUE(dynamic_cast<GamePlayState*>(made.get()) != nullptr);
}

// The whole walk through one match and the restart, started by the key or by a click.
TEST(GamePlayState, MatchWalk) {
  for (bool byClick : {false, true}) {
    SCOPED_TRACE(byClick ? "click" : "Action key");
    // userBars is static and outlives a match. Each round sets it again, because the walk leaves
    // it off.
    GamePlayState::userBars = true;
    Match m(4711);
    // Title: Escape quits, DrawBars toggles, mouse motion and directions are ignored.
    m.key(L"Escape");
    // Escape only asks the application to quit. The fake counts the request and the match carries
    // on, so the count can be followed through all phases.
    EXPECT_EQ(m.app.quitCalls, 1);
    EXPECT_TRUE(m.s().isWaitingToStart());
    m.key(L"DrawBars");
    EXPECT_FALSE(GamePlayState::userBars);
    m.key(L"DrawBars");
    EXPECT_TRUE(GamePlayState::userBars);
    // The third press leaves the switch off on purpose. If DrawBars also worked during play or
    // after the end, it would flip to on and the later EXPECT_FALSE checks would notice.
    m.key(L"DrawBars");
    m.key(L"P1Up");  // held while the match starts: does not move the square
    m.s().mouseMove(TwoFloats(100, 100));
    m.ticks(3);
    EXPECT_EQ(m.s().getTriangle().getTarget(), TwoFloats(896, 360));
    EXPECT_EQ(m.s().getSquare().getPosition(), TwoFloats(384, 360));

    // Start.
    m.drain();
    if (byClick) m.click();
    else m.key(L"Action");
    EXPECT_FALSE(m.s().isWaitingToStart());
    EXPECT_FALSE(m.s().isGameOver());
    EXPECT_EQ(m.announcements(), std::vector<std::wstring>{L"AnnounceGo"});
    m.ticks(2);
    // The P1Up held since the title screen and the mouse motion made there must have no effect
    // after the start, so both players still stand on their starting places.
    EXPECT_EQ(m.s().getSquare().getPosition(), TwoFloats(384, 360));
    EXPECT_EQ(m.s().getTriangle().getPosition(), TwoFloats(896, 360));

    // Play: keys steer the square, the mouse the triangle, a click does nothing.
    m.drain();
    m.click();
    EXPECT_TRUE(m.announcements().empty());
    EXPECT_FALSE(m.s().isWaitingToStart());
    m.key(L"DrawBars");
    EXPECT_FALSE(GamePlayState::userBars);
    m.key(L"P1Down");
    m.s().mouseMove(TwoFloats(896, 100));
    m.ticks(1);
    // One tick moves the square 17 down, and the triangle 13 towards the mouse, which is 260 away
    // and so not reached.
    EXPECT_EQ(m.s().getSquare().getPosition(), TwoFloats(384, 377));
    EXPECT_EQ(m.s().getTriangle().getPosition(), TwoFloats(896, 360 - 13));
    m.keyUp(L"P1Down");
    m.ticks(1);
    // Releasing the key stops the square at once; it does not glide on.
    EXPECT_EQ(m.s().getSquare().getPosition(), TwoFloats(384, 377));
    m.key(L"Escape");
    EXPECT_EQ(m.app.quitCalls, 2);

    // Win: the square collects its fifteenth point.
    P::setScores(m.s(), 14, 3);
    m.preparePickup(true, false);
    m.ticks(1);
    EXPECT_TRUE(m.s().isGameOver());
    EXPECT_EQ(m.s().getSquare().getScore(), 15);
    EXPECT_EQ(m.announcements(), std::vector<std::wstring>{L"AnnounceSquareWins"});

    // Game over: players frozen, DrawBars and directions ignored, Escape quits.
    const TwoFloats at = m.s().getSquare().getPosition();
    m.key(L"P1Left");
    m.s().mouseMove(TwoFloats(0, 0));
    m.key(L"DrawBars");
    m.ticks(5);
    EXPECT_EQ(m.s().getSquare().getPosition(), at);
    EXPECT_FALSE(GamePlayState::userBars);
    m.key(L"Escape");
    EXPECT_EQ(m.app.quitCalls, 3);
    // The end of a match does not ask for a new state by itself; that takes the key or click
    // below.
    EXPECT_TRUE(m.app.nextStates.empty());

    // Restart.
    m.drain();
    if (byClick) m.click();
    else m.key(L"Action");
    // The match asks for a state with its own name: a restart is a newly created object, and the
    // finished match is not reset.
    EXPECT_EQ(m.app.nextStates, std::vector<std::wstring>{L"GamePlayState"});
    EXPECT_EQ(m.announcements(), std::vector<std::wstring>{L"AnnounceAgain"});

    // The application's replacement: a fresh title screen; userBars kept, Escape still quits.
    m.drain();
    // Plays the application's part by creating the replacement while the old match is still alive.
    // The new one shares its player, so its music has to take over from the music already running.
    boost::shared_ptr<GameState> next = GamePlayState::creator.createInstance(m.app, m.sounder);
    // A borrowed reference; next keeps the object alive.
    GamePlayState& fresh = static_cast<GamePlayState&>(*next);
    EXPECT_TRUE(fresh.isWaitingToStart());
    EXPECT_EQ(fresh.getSquare().getScore(), 0);
    EXPECT_EQ(fresh.getTriangle().getScore(), 0);
    EXPECT_EQ(fresh.getBackgroundIndex(), 2);
    EXPECT_FALSE(GamePlayState::userBars);
    EXPECT_EQ(m.player->getVoice(m.player->getMusicIndex()).getSoundName(), L"Music");
    fresh.keyDown(L"Escape", L"Escape", 0);
    EXPECT_EQ(m.app.quitCalls, 4);
    fresh.keyDown(L"Action", L"Space", 0);
    EXPECT_FALSE(fresh.isWaitingToStart());
  }
  // Puts the static switch back for the tests that follow.
  GamePlayState::userBars = true;
}

// ---------------------------------------------------------------- win rule

TEST(GamePlayState, WinRuleAndAnnouncements) {
  struct Case {
    int square, triangle;
    bool bySquare, byTriangle;
    int endSquare, endTriangle;
    int winner;  // 0 none, 1 square, 2 triangle
    std::vector<std::wstring> sounds;
  };
  // A win needs at least 15 points and a lead, judged after both pickups of the tick are counted.
  // At 14:14 a shared circle makes it 15:15 and play goes on with two point announcements. At
  // 14:13 it makes 15:14: the square wins, and the win announcement replaces both point
  // announcements, including the triangle's.
  const std::vector<Case> cases = {
      {14, 10, true, false, 15, 10, 1, {L"AnnounceSquareWins"}},
      {3, 5, false, true, 3, 6, 0, {L"AnnounceTrianglePoint"}},
      {7, 2, true, false, 8, 2, 0, {L"AnnounceSquarePoint"}},
      {14, 14, true, true, 15, 15, 0, {L"AnnounceSquarePoint", L"AnnounceTrianglePoint"}},
      {15, 15, false, true, 15, 16, 2, {L"AnnounceTriangleWins"}},
      {15, 15, true, false, 16, 15, 1, {L"AnnounceSquareWins"}},
      {14, 13, true, true, 15, 14, 1, {L"AnnounceSquareWins"}},
      {13, 14, true, true, 14, 15, 2, {L"AnnounceTriangleWins"}},
      {14, 15, true, false, 15, 15, 0, {L"AnnounceSquarePoint"}},
      {16, 16, true, true, 17, 17, 0, {L"AnnounceSquarePoint", L"AnnounceTrianglePoint"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.square << ":" << c.triangle << " square " << c.bySquare << " triangle "
                                    << c.byTriangle);
    Match m(31337);
    m.key(L"Action");
    P::setScores(m.s(), c.square, c.triangle);
    m.preparePickup(c.bySquare, c.byTriangle);
    // Both places are noted before the tick, because the star has to stand where the winner was
    // when collecting the point.
    const TwoFloats squareAt = m.s().getSquare().getPosition();
    const TwoFloats triangleAt = m.s().getTriangle().getPosition();
    m.ticks(1);
    EXPECT_EQ(m.s().getSquare().getScore(), c.endSquare);
    EXPECT_EQ(m.s().getTriangle().getScore(), c.endTriangle);
    EXPECT_EQ(m.s().isGameOver(), c.winner != 0);
    // Both sides are sorted, so the table may list two simultaneous announcements in either order.
    EXPECT_EQ(sorted(m.announcements()), sorted(c.sounds));
    if (c.winner != 0) {
      const TwoFloats at = c.winner == 1 ? squareAt : triangleAt;
      EXPECT_EQ(m.s().getStar().getPosition(), at);
      // The star turns in opposite directions for the two players.
      EXPECT_EQ(m.s().getStar().getRotationSpeed(), c.winner == 1 ? -0.01f : 0.01f);
      // The camera sets off in the winning tick itself, so its progress has already left the
      // resting value of 1.
      EXPECT_LT(m.s().getCameraProgress(), 1.0f);
    } else {
      EXPECT_EQ(m.s().getCameraProgress(), 1.0f);
    }
  }
}

TEST(GamePlayState, TiedAtFifteenPlaysOnUntilALead) {
  Match m(2024);
  m.key(L"Action");
  P::setScores(m.s(), 14, 14);
  m.preparePickup(true, true);
  m.ticks(1);
  ASSERT_FALSE(m.s().isGameOver());
  EXPECT_EQ(m.s().getSquare().getScore(), 15);
  EXPECT_EQ(m.s().getTriangle().getScore(), 15);
  // Sets the circle and colours afresh, since the first pickup moved and redrew them, and drains
  // the two point announcements so that the win is the only one left to find.
  m.preparePickup(true, false);
  m.ticks(1);
  EXPECT_TRUE(m.s().isGameOver());
  EXPECT_EQ(m.s().getSquare().getScore(), 16);
  EXPECT_EQ(m.announcements(), std::vector<std::wstring>{L"AnnounceSquareWins"});
}

// ---------------------------------------------------------------- pickups

TEST(GamePlayState, PickupNeedsTheColourAndADistanceBelow56) {
  struct Case { const char* name; float distance; bool sameColour; bool collects; };
  // The limit is strict: 55.99 collects and exactly 56 does not. Colour is needed as well as
  // distance, as the third case shows by standing 10 away in the wrong colour.
  const Case cases[] = {
      {"just inside", 55.99f, true, true},
      {"exactly 56", 56.0f, true, false},
      {"touching, other colour", 10.0f, false, false},
      {"on top", 0.0f, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Match m(77);
    m.key(L"Action");
    // In the wrong-colour case the circle takes the square's index 0, so the square could collect
    // it and must be kept out of reach.
    P::setColours(m.s(), 2, 0, 1, c.sameColour ? 1 : 0);
    const TwoFloats circle(640, 200);
    P::setCircle(m.s(), circle);
    P::triangle(m.s()).setPosition(circle + TwoFloats(0, c.distance));
    // About 594 from the circle, far beyond the pickup distance.
    P::square(m.s()).setPosition(TwoFloats(200, 600));
    m.drain();
    m.ticks(1);
    EXPECT_EQ(m.s().getTriangle().getScore(), c.collects ? 1 : 0);
    // The circle moves exactly when it is collected.
    EXPECT_EQ(m.s().getCirclePos() != circle, c.collects);
    EXPECT_EQ(m.announcements().size(), c.collects ? 1u : 0u);
  }
}

TEST(GamePlayState, PickupRedrawsColoursMovesCircleShakesAndBursts) {
  Match m(5150);
  m.key(L"Action");
  m.preparePickup(false, true);
  const TwoFloats old = m.s().getCirclePos();
  const int timerBefore = m.s().getColourTimer();
  m.ticks(1);
  ASSERT_EQ(m.s().getTriangle().getScore(), 1);
  const TwoFloats now = m.s().getCirclePos();
  // The new place keeps 256 away from the old centre too, so a pickup cannot be followed by
  // another one on nearly the same spot.
  EXPECT_GE(minDistance(now, {old, m.s().getSquare().getPosition(), m.s().getTriangle().getPosition()}), 256.0f);
  EXPECT_EQ(m.s().getShakeAmount(), 1.0f);
  // A plain tick would lower the timer by one. A redraw could land on that very number by chance,
  // so this check leans on the fixed seed; another seed might need another look.
  EXPECT_NE(m.s().getColourTimer(), timerBefore - 1);  // set again by the redraw
  // Eight particles from the old centre in the new circle colour (one tick of movement).
  const auto& ps = m.s().getParticles().getParticles();
  ASSERT_EQ(ps.size(), 8u);
  for (const auto& p : ps) {
    // The burst wears the colour drawn by this same pickup, so the colours must be redrawn before
    // the particles are made.
    EXPECT_EQ(p.colour, Palette[m.s().getCircleIndex()]);
    // A particle covers 0.66 of its speed in a tick, and the burst has already moved once when the
    // winning tick returns.
    EXPECT_NEAR((p.position - old).length(), 0.66f * p.speed, 1e-3);
  }
}

// A pickup draws its random numbers in this order: the colours (with the new score), the circle,
// then the burst's eight angle and speed pairs.
TEST(GamePlayState, PickupDrawsColoursThenCircleThenBurst) {
  struct Case { const char* name; bool bySquare, byTriangle; };
  const Case cases[] = {{"square", true, false}, {"triangle", false, true}, {"both", true, true}};
  GamePlayState::userBars = false;  // no bar draws: the replay needs only the match's own operations
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both are built from the same seed, so they begin with equal circles, colours and timers. One
    // is then driven step by step by hand, the other by a normal tick.
    Match replay(3030), real(3030);
    for (Match* m : {&replay, &real}) {
      m->key(L"Action");
      m->preparePickup(c.bySquare, c.byTriangle);
    }
    Random& r = Random::getGlobal();
    // Taken after both matches are prepared, as they share the one generator. Both runs start from
    // this state.
    const int32_t start = r.state;

    // The point must be added before the colours are drawn, because the score difference decides
    // how the circle's colour is weighted.
    P::setScores(replay.s(), c.bySquare ? 1 : 0, c.byTriangle ? 1 : 0);
    P::updateColours(replay.s());
    P::updateCircle(replay.s());
    std::vector<float> speeds;
    for (int i = 0; i < 8; ++i) {
      // The angle's value is not needed, but it has to be drawn: leaving it out would shift the
      // speeds that follow.
      r.unitDraw();  // the angle
      // Speeds run from 0.5 up to 6.
      speeds.push_back(0.5f + r.unitDraw() * 5.5f);
    }
    const int32_t end = r.state;

    r.state = start;
    real.ticks(1);
    // Equal end states show that the tick used the generator just as the replay did, with no extra
    // or missing draw.
    EXPECT_EQ(r.state, end);
    EXPECT_EQ(real.s().getBackgroundIndex(), replay.s().getBackgroundIndex());
    EXPECT_EQ(real.s().getSquareIndex(), replay.s().getSquareIndex());
    EXPECT_EQ(real.s().getTriangleIndex(), replay.s().getTriangleIndex());
    EXPECT_EQ(real.s().getCircleIndex(), replay.s().getCircleIndex());
    EXPECT_EQ(real.s().getColourTimer(), replay.s().getColourTimer());
    EXPECT_EQ(real.s().getCirclePos(), replay.s().getCirclePos());
    const auto& ps = real.s().getParticles().getParticles();
    ASSERT_EQ(ps.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ps[i].speed, speeds[i]) << "particle " << i;
  }
  GamePlayState::userBars = true;
}

// ---------------------------------------------------------------- colour draws

TEST(GamePlayState, CircleColourLeansToTheTrailingPlayer) {
  // The trailing player gets the circle's colour with a chance of 0.66 + 0.34 * lead / 6, which
  // reaches 1 at a lead of 6 and stays there. At 3:0 the triangle has 0.83, leaving 0.17 for the
  // square; at 0:1 the square has about 0.717; a tie gives 0.5.
  struct Case { int square, triangle; double chanceSquare; };
  // chanceSquare: the circle takes the square's colour (when the players differ).
  const Case cases[] = {
      {0, 0, 0.5},
      {3, 0, 1 - (0.66 + 0.34 * 3 / 6)},
      {0, 1, 0.66 + 0.34 * 1 / 6},
      {0, 3, 0.66 + 0.34 * 3 / 6},
      {5, 0, 1 - (0.66 + 0.34 * 5 / 6)},
      {0, 6, 1.0},
      {9, 0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.square << ":" << c.triangle);
    GamePlayState::userBars = true;
    Match m(1000 + c.square * 7 + c.triangle);
    P::setScores(m.s(), c.square, c.triangle);
    int differ = 0, circleSquare = 0, same = 0;
    // About a quarter of the draws give both players one colour, leaving some 15000 that count. At
    // a chance of 0.5 the standard deviation is then about 0.004, so the tolerance of 0.015 is
    // wide enough for chance and still tells the cases apart.
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
      P::updateColours(m.s());
      const int bg = m.s().getBackgroundIndex(), sq = m.s().getSquareIndex(), tri = m.s().getTriangleIndex();
      const int circle = m.s().getCircleIndex();
      // Neither player may wear the background's colour, or they would vanish into it.
      ASSERT_NE(bg, sq);
      ASSERT_NE(bg, tri);
      ASSERT_TRUE(circle == sq || circle == tri);
      ASSERT_GE(m.s().getColourTimer(), 120);
      ASSERT_LE(m.s().getColourTimer(), 239);
      // With both players in one colour the circle matches both and says nothing about the
      // weighting, so these draws are left out of the ratio.
      if (sq == tri) {
        ++same;
        continue;
      }
      ++differ;
      if (circle == sq) ++circleSquare;
    }
    // A different colour for the triangle is chosen with a chance of 0.75, hence a quarter of
    // equal pairs.
    EXPECT_NEAR(double(same) / draws, 0.25, 0.015);
    EXPECT_NEAR(double(circleSquare) / differ, c.chanceSquare, 0.015);
  }
}

// Repeats the colour draw by hand and compares every result and the generator's end state. The
// order of the draws and the way of redrawing are therefore fixed: a change to either in
// updateColours() has to be made here too, even if the colours stay as likely as before.
TEST(GamePlayState, ColourDrawsReplayInOrder) {
  GamePlayState::userBars = false;
  Match m(606);
  P::setScores(m.s(), 0, 2);
  Random& r = Random::getGlobal();
  const int32_t start = r.state;
  const int bg = r.pick(3);
  int sq;
  // Draws again until the colour differs from the background. The number of draws varies, so
  // picking directly among the two other colours would put everything after it out of step.
  do sq = r.pick(3);
  while (sq == bg);
  // The triangle starts out in the square's colour. Three times in four it moves on to the one
  // colour that neither the background nor the square has.
  int tri = sq;
  if (r.unitDraw() < 0.75f)
    while (tri == sq || tri == bg) tri = r.pick(3);
  // Drawn even when both players share a colour and the choice makes no difference.
  const float u = r.unitDraw();
  // The square trails by 2, so it gets the circle's colour with a chance of 0.66 + 0.34 * 2 / 6,
  // about 0.773.
  const int circle = u < 0.66f + 0.34f * (2.0f / 6.0f) ? sq : tri;
  const int timer = 120 + r.pick(120);
  const int32_t end = r.state;
  r.state = start;
  P::updateColours(m.s());
  EXPECT_EQ(r.state, end);  // no bar draws while userBars is off
  EXPECT_EQ(m.s().getBackgroundIndex(), bg);
  EXPECT_EQ(m.s().getSquareIndex(), sq);
  EXPECT_EQ(m.s().getTriangleIndex(), tri);
  EXPECT_EQ(m.s().getCircleIndex(), circle);
  EXPECT_EQ(m.s().getColourTimer(), timer);
  EXPECT_FALSE(m.s().areBarsActive());
  GamePlayState::userBars = true;
}

TEST(GamePlayState, BarsSwitchOnlyAtAColourDraw) {
  GamePlayState::userBars = true;
  Match m(8080);
  int switchedOn = 0, keptPattern = 0;
  for (int i = 0; i < 400; ++i) {
    const bool wasOn = m.s().areBarsActive();
    // A copy, because the draw that follows may replace the pattern.
    const Bars before = m.s().getBars();
    P::updateColours(m.s());
    if (!wasOn && m.s().areBarsActive()) ++switchedOn;
    // Bars that stay on across a draw keep their pattern; a new one comes when they are switched
    // on.
    if (wasOn && m.s().areBarsActive()) {
      ++keptPattern;
      EXPECT_EQ(m.s().getBars().getBars().size(), before.getBars().size());
      EXPECT_EQ(m.s().getBars().hasRings(), before.hasRings());
      EXPECT_EQ(m.s().getBars().getAngleSpeed(), before.getAngleSpeed());
    }
  }
  // Makes sure that both situations came up often enough for the checks in the loop to mean
  // something.
  EXPECT_GT(switchedOn, 20);
  EXPECT_GT(keptPattern, 20);
  // DrawBars on the title screen: the bars stay until the next draw, then go without a draw.
  while (!m.s().areBarsActive()) P::updateColours(m.s());
  m.key(L"DrawBars");
  // The key changes the player's wish, not the bars on screen; those are settled at the next
  // colour draw.
  EXPECT_TRUE(m.s().areBarsActive());
  // Two ticks to go: the bars must outlast the first and disappear with the second, which also
  // shows that the timer runs on the title screen.
  P::setColourTimer(m.s(), 2);
  m.ticks(1);
  EXPECT_TRUE(m.s().areBarsActive());
  m.ticks(1);
  EXPECT_FALSE(m.s().areBarsActive());
  GamePlayState::userBars = true;
}

// ---------------------------------------------------------------- circle placement

TEST(GamePlayState, CircleKeepsItsDistancesAndMargins) {
  Match m(4444);
  Random& r = Random::getGlobal();
  for (int i = 0; i < 3000; ++i) {
    // The players are scattered anew each round, so the search meets corners, edges and crowded
    // middles.
    P::square(m.s()).setPosition(TwoFloats(80 + r.unitDraw() * 1120, 80 + r.unitDraw() * 560));
    P::triangle(m.s()).setPosition(TwoFloats(r.unitDraw() * 1280, r.unitDraw() * 720));
    const TwoFloats old = m.s().getCirclePos();
    P::updateCircle(m.s());
    const TwoFloats c = m.s().getCirclePos();
    ASSERT_GE(minDistance(c, {old, m.s().getSquare().getPosition(), m.s().getTriangle().getPosition()}), 256.0f);
    // A margin of 48 on all sides leaves x between 48 and 1232 and y between 48 and 672.
    ASSERT_GE(c.x, 48.0f);
    ASSERT_LE(c.x, 1280.0f - 48);
    ASSERT_GE(c.y, 48.0f);
    ASSERT_LE(c.y, 720.0f - 48);
  }
}

// The search must give up at some point: here it makes 1000 tries and takes the candidate whose
// nearest reference point is farthest away.
TEST(GamePlayState, CircleSearchEndsOnATinyArea) {
  // 400 by 150: no point lies 256 from both players and the old centre.
  Match m(55, TwoFloats(400, 150));
  Random& r = Random::getGlobal();
  const int32_t start = r.state;
  // Taken before the update, as the circle's old centre is one of the points to keep away from.
  const std::vector<TwoFloats> refs = {m.s().getCirclePos(), m.s().getSquare().getPosition(),
                                       m.s().getTriangle().getPosition()};
  // Below any real distance, so the first candidate is accepted in every case.
  float best = -1;
  TwoFloats bestAt;
  for (int i = 0; i < 1000; ++i) {
    TwoFloats c;
    // x is drawn before y, and the range leaves the margin of 48 on both sides: x from 48 to 352,
    // y from 48 to 102.
    c.x = r.unitDraw() * (400 - 96) + 48;
    c.y = r.unitDraw() * (150 - 96) + 48;
    const float d = minDistance(c, refs);
    // Of two equally good candidates the earlier one stays.
    if (d > best) {
      best = d;
      bestAt = c;
    }
  }
  const int32_t end = r.state;
  r.state = start;
  P::updateCircle(m.s());
  EXPECT_EQ(r.state, end);
  EXPECT_EQ(m.s().getCirclePos(), bestAt);
  // Confirms that no try reached 256; otherwise the search could have stopped early and the
  // comparison would prove nothing about giving up.
  EXPECT_LT(best, 256.0f);
}

// ---------------------------------------------------------------- tail pushes

TEST(GamePlayState, TailPushesOnlyThePlayerWhoMayCollect) {
  struct Case { const char* name; int squareIndex, triangleIndex, circleIndex; bool squarePushed, trianglePushed; };
  const Case cases[] = {
      {"circle has the square's colour", 0, 1, 0, true, false},
      {"circle has the triangle's colour", 0, 1, 1, false, true},
      {"players share the circle's colour", 1, 1, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Match m(909);
    m.key(L"Action");
    P::setColours(m.s(), 2, c.squareIndex, c.triangleIndex, c.circleIndex);
    // Out of the way, so that the circle has no part in what happens.
    P::setCircle(m.s(), TwoFloats(100, 650));
    // The players are 30 and 20 apart on the axes, a distance of about 36.1 and so within the push
    // distance of 64.
    const TwoFloats sq(400, 300), tri(430, 320);
    P::square(m.s()).setPosition(sq);
    P::triangle(m.s()).setPosition(tri);
    P::tailCollision(m.s());
    const TwoFloats sqNow = m.s().getSquare().getPosition();
    const TwoFloats triNow = m.s().getTriangle().getPosition();
    if (c.squarePushed) {
      // Pushed from the triangle's tail point along x only (the larger displacement).
      const TwoFloats d = tri - sq;
      // The push makes up what is missing to 64: 64 - 36.06 = 27.94, of which the x share of 0.832
      // is 23.25, moving the square from 400 to about 376.75. The tail lies on the triangle's own
      // position right after setPosition, so tri can stand in for it.
      EXPECT_FLOAT_EQ(sqNow.x, sq.x - d.normal().x * (64 - d.length()));
      EXPECT_EQ(sqNow.y, sq.y);
    } else {
      EXPECT_EQ(sqNow, sq);
    }
    if (c.trianglePushed) {
      // Both axes move, away from the average of the square's near tail midpoints (the square's
      // tail already holds its own push when both were pushed).
      const auto& t = m.s().getSquare().getTail();
      TwoFloats sum(0, 0);
      int n = 0;
      for (size_t i = 0; i + 1 < t.size(); ++i) {
        // The push is measured from the middle between neighbouring tail points, not from the
        // points themselves.
        const TwoFloats mid = (t[i] + t[i + 1]) * 0.5f;
        if ((mid - tri).length() < 64) {
          sum += mid;
          ++n;
        }
      }
      // Guards the division by n below.
      ASSERT_GT(n, 0);
      const TwoFloats d = sum / float(n) - tri;
      // The triangle takes the full push along the line away from the average, whereas the square
      // moves along one axis.
      const TwoFloats expected = tri - d.normal() * (64 - d.length());
      EXPECT_FLOAT_EQ(triNow.x, expected.x);
      EXPECT_FLOAT_EQ(triNow.y, expected.y);
      EXPECT_NE(triNow.x, tri.x);
      EXPECT_NE(triNow.y, tri.y);
    } else {
      EXPECT_EQ(triNow, tri);
    }
  }
}

TEST(GamePlayState, TailPushAveragesTheNearMidpoints) {
  Match m(11);
  m.key(L"Action");
  // The circle has the square's colour, so the square is the one to be pushed.
  P::setColours(m.s(), 2, 0, 1, 0);
  P::setCircle(m.s(), TwoFloats(1200, 650));
  Triangle& tri = P::triangle(m.s());
  tri.setPosition(TwoFloats(500, 100));
  tri.move(TwoFloats(500, 700));
  for (int i = 0; i < 72; ++i) tri.update(true);  // a vertical tail through x = 500
  // The square stands 40 to the right of the tail. Within 64 of it lie the midpoints up to sqrt(64
  // * 64 - 40 * 40), about 50, above and below, so roughly from y = 350 to y = 450.
  P::square(m.s()).setPosition(TwoFloats(540, 400));
  std::vector<TwoFloats> near;
  const auto& t = tri.getTail();
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    const TwoFloats mid = (t[i] + t[i + 1]) * 0.5f;
    if ((mid - TwoFloats(540, 400)).length() < 64) near.push_back(mid);
  }
  // With a single midpoint an average could not be told from simply taking the nearest one.
  ASSERT_GT(near.size(), 1u);
  TwoFloats sum(0, 0);
  for (const TwoFloats& p : near) sum += p;
  // A separate square, pushed once from the averaged point, gives the expected place without
  // repeating the push arithmetic here.
  Square expected;
  expected.setPosition(TwoFloats(540, 400));
  expected.collide(sum / float(near.size()));
  P::tailCollision(m.s());
  EXPECT_EQ(m.s().getSquare().getPosition(), expected.getPosition());
  EXPECT_GT(m.s().getSquare().getPosition().x, 540);
}

// ---------------------------------------------------------------- camera and shake

TEST(GamePlayState, CameraPansToTheWinnerInOneHundredTicks) {
  Match m(3);
  m.key(L"Action");
  P::setScores(m.s(), 0, 14);
  m.preparePickup(false, true);
  // The pickup puts the triangle 30 below the screen centre, at (640, 390), so the camera has to
  // travel (0, 30).
  const TwoFloats winner = m.s().getTriangle().getPosition();
  m.ticks(1);  // the winning tick already takes the first step
  ASSERT_TRUE(m.s().isGameOver());
  EXPECT_FLOAT_EQ(m.s().getCameraProgress(), 0.01f);
  // The offset that brings the winner to the middle of the 1280 by 720 screen.
  const TwoFloats end = winner - TwoFloats(640, 360);
  // The pan starts gently: the first hundredth of the time covers less than a hundredth of the
  // way, here less than 0.3.
  EXPECT_LT((m.s().getCameraOffset() - TwoFloats(0, 0)).length(), 0.01f * end.length());
  // Counts from 2 because the winning tick was the first step. At tick 100 the progress still has
  // to be below 1; the tick after that sets it to exactly 1.
  for (int i = 2; i <= 100; ++i) {
    m.ticks(1);
    ASSERT_LT(m.s().getCameraProgress(), 1.0f) << "tick " << i;
  }
  m.ticks(1);
  EXPECT_EQ(m.s().getCameraProgress(), 1.0f);
  EXPECT_EQ(m.s().getCameraOffset(), end);
  m.ticks(3);
  // Once there, the camera stays put.
  EXPECT_EQ(m.s().getCameraOffset(), end);
}

TEST(GamePlayState, ShakeWobblesForTwentyFrames) {
  Match m(17);
  m.key(L"Action");
  m.preparePickup(true, false);
  m.ticks(1);
  ASSERT_EQ(m.s().getShakeAmount(), 1.0f);
  std::vector<float> offsets;
  for (int f = 0; f < 25; ++f) {
    // Read before the frame, because drawing is what lowers the amount; no tick runs in this loop.
    const float phase = m.s().getShakePhase();
    const float amount = m.s().getShakeAmount();
    m.frame();
    const auto tr = m.recorder->callsOf(L"translate");
    if (amount > 0) {
      ASSERT_EQ(tr.size(), 3u) << "frame " << f;  // shake, camera, camera back
      // The frame takes 0.05 off before using the amount, so the first one wobbles with 0.95 * 6 =
      // 5.7 at most.
      EXPECT_FLOAT_EQ(tr[0].position.x, std::sin(phase * TwoPi) * 6 * (amount - 0.05f));
      EXPECT_EQ(tr[0].position.y, 0.0f);
      offsets.push_back(tr[0].position.x);
    } else {
      EXPECT_EQ(tr.size(), 2u) << "frame " << f;
    }
  }
  // Taking 0.05 from 1 twenty times need not end at exactly zero in floats, so a tiny rest may
  // allow one more frame.
  EXPECT_GE(offsets.size(), 20u);
  EXPECT_LE(offsets.size(), 21u);
  float widest = 0;
  for (float o : offsets) widest = std::fmax(widest, std::fabs(o));
  // The limit of the first frame, 5.7, with a little room for rounding.
  EXPECT_LE(widest, 5.7f + 1e-4f);
  // Without this a shake that hardly moves the picture would pass too.
  EXPECT_GT(widest, 3.0f);
}

// ---------------------------------------------------------------- drawing

TEST(GamePlayState, DrawingPerPhase) {
  Match m(2718);
  // Title: background, bodies, title; no circle, no star.
  m.frame();
  const auto& first = m.recorder->calls.front();
  EXPECT_EQ(first.op, L"fillRect");
  EXPECT_EQ(first.position, TwoFloats(0, 0));
  EXPECT_EQ(first.size, TwoFloats(1280, 720));
  EXPECT_EQ(first.colour, Red);
  EXPECT_EQ(m.recorder->count(L"drawImage", L"Circle"), 0);
  EXPECT_EQ(m.recorder->count(L"drawRotImage", L"Star0"), 0);
  EXPECT_EQ(m.recorder->count(L"drawRotImage", L"SquareTop"), 1);
  EXPECT_EQ(m.recorder->count(L"drawRotImage", L"TriangleTop"), 1);
  EXPECT_EQ(m.recorder->count(L"drawImage", L"ScoreDot"), 0);
  const auto titles = m.recorder->callsOf(L"drawTextCached");
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles[0].name, L"Vortane");
  EXPECT_EQ(titles[0].position, TwoFloats(32, 96));
  // The title takes the square's colour, white at this point.
  EXPECT_EQ(titles[0].colour, White);
  EXPECT_EQ(m.recorder->textFonts.back(), L"TitleFont");
  EXPECT_EQ(m.recorder->calls.back().op, L"drawTextCached");

  // Playing: the circle between the camera move and the bodies; no title.
  m.key(L"Action");
  P::setScores(m.s(), 2, 3);
  m.frame();
  EXPECT_EQ(m.recorder->count(L"drawTextCached"), 0);
  const auto circles = m.recorder->callsOf(L"drawImage");
  ASSERT_GE(circles.size(), 1u);
  int circleAt = -1, squareAt = -1;
  // Finds the first call for each image; -1 means that it was not drawn.
  for (size_t i = 0; i < m.recorder->calls.size(); ++i) {
    const auto& c = m.recorder->calls[i];
    if (c.name == L"Circle" && circleAt < 0) circleAt = int(i);
    if (c.name == L"SquareBack" && squareAt < 0) squareAt = int(i);
  }
  ASSERT_GE(circleAt, 0);
  EXPECT_LT(circleAt, squareAt);
  const auto& circle = m.recorder->calls[circleAt];
  // Images are placed by their top left corner, so the centre is moved back by half of 49.
  EXPECT_EQ(circle.position, m.s().getCirclePos() - TwoFloats(24.5f, 24.5f));
  EXPECT_EQ(circle.colour, Palette[m.s().getCircleIndex()]);
  EXPECT_EQ(m.recorder->calls[circleAt - 1].op, L"translate");
  const auto dots = m.recorder->callsOf(L"drawImage");
  std::vector<RecordingDrawer::Call> scoreDots;
  for (const auto& d : dots)
    if (d.name == L"ScoreDot") scoreDots.push_back(d);
  ASSERT_EQ(scoreDots.size(), 5u);
  // The first dot's centre is 38 from the left and bottom edges, and the corner lies 15 before it:
  // 38 - 15 = 23 and 720 - 38 - 15 = 667. Further dots follow at steps of 38.
  EXPECT_EQ(scoreDots[0].position, TwoFloats(23, 667));
  EXPECT_EQ(scoreDots[1].position, TwoFloats(61, 667));
  EXPECT_EQ(scoreDots[1].colour, Palette[m.s().getSquareIndex()]);
  // The triangle's dots run inwards from the right edge in the same steps.
  EXPECT_EQ(scoreDots[2].position, TwoFloats(1280 - 38 - 15, 667));
  EXPECT_EQ(scoreDots[4].position, TwoFloats(1280 - 38 - 76 - 15, 667));
  EXPECT_EQ(scoreDots[4].colour, Palette[m.s().getTriangleIndex()]);

  // Game over: the star under the winner, no circle; the star in the loser's colour.
  P::setScores(m.s(), 14, 3);
  m.preparePickup(true, false);
  m.ticks(1);
  ASSERT_TRUE(m.s().isGameOver());
  // The pickup has just drawn random colours, and may have switched the bars, so both are set
  // again before the frame is checked.
  P::setColours(m.s(), 2, 0, 1, 0);
  P::setBarsActive(m.s(), false);
  m.frame();
  EXPECT_EQ(m.recorder->count(L"drawImage", L"Circle"), 0);
  EXPECT_EQ(m.recorder->count(L"drawTextCached"), 0);
  const auto stars = m.recorder->callsOf(L"drawRotImage");
  ASSERT_GE(stars.size(), 2u);
  EXPECT_EQ(stars[0].name, L"Star0");
  EXPECT_EQ(stars[1].name, L"Star1");
  EXPECT_EQ(stars[0].colour, Black);  // the triangle lost
  EXPECT_EQ(stars[2].name, L"SquareBack");
  // Fifteen dots for the square and three for the triangle.
  EXPECT_EQ(m.recorder->count(L"drawImage", L"ScoreDot"), 18);
  EXPECT_EQ(m.recorder->count(L"drawImage", L"TriangleTailEnd"), 88);
  // Players of one colour: the star takes the colour neither the background nor they wear.
  P::setColours(m.s(), 0, 1, 1, 1);
  // With a white background and two black players red is the colour left over; in the next set,
  // black behind two red players, it is white.
  m.frame();
  EXPECT_EQ(m.recorder->callsOf(L"drawRotImage")[0].colour, Red);
  P::setColours(m.s(), 1, 2, 2, 2);
  m.frame();
  EXPECT_EQ(m.recorder->callsOf(L"drawRotImage")[0].colour, White);
}

// The layers of a frame in order, one label per run of calls: everything between the bars' two
// rotations is "bars", images are named, repeated labels are merged.
std::vector<std::wstring> layers(const std::vector<RecordingDrawer::Call>& calls) {
  std::vector<std::wstring> out;
  // Rotations come in pairs, one to turn into the bars' angle and one to turn back, so each rotate
  // call flips this. An extra rotation elsewhere in the frame would label everything after it
  // wrongly.
  bool inBars = false;
  for (const RecordingDrawer::Call& c : calls) {
    std::wstring label = c.op;
    if (c.op == L"rotate") {
      inBars = !inBars;
      label = L"bars";
    } else if (inBars) {
      label = L"bars";
    } else if (c.op == L"drawImage" || c.op == L"drawRotImage") {
      label = c.name;
    }
    // Merging hides how often something is drawn: a title with its shadow, two text calls, gives a
    // single label.
    if (out.empty() || out.back() != label) out.push_back(label);
  }
  return out;
}

// Background, shake, bars, camera, star, circle, square, triangle, particles, camera back, score
// dots, title: in each phase only the layers that belong to it, in this order.
TEST(GamePlayState, FrameDrawsItsLayersInOrder) {
  // Needed for the loop below, which would not end if bars were not allowed to switch on.
  GamePlayState::userBars = true;
  Match m(2121);
  while (!m.s().areBarsActive()) P::updateColours(m.s());
  P::setColours(m.s(), 2, 0, 1, 1);

  // Title, with bars: no shake yet, the camera at rest, the title and its shadow last.
  m.frame();
  EXPECT_EQ(layers(m.recorder->calls),
            (std::vector<std::wstring>{L"fillRect", L"bars", L"translate", L"SquareBack", L"SquareTop",
                                       L"drawConnectedLine", L"TriangleTailEnd", L"TriangleBack", L"TriangleTop",
                                       L"translate", L"drawTextCached"}));

  // Playing, right after a pickup: the shake first, the circle under the bodies, the burst on top.
  m.key(L"Action");
  P::setScores(m.s(), 2, 3);
  m.preparePickup(false, true);
  m.ticks(1);
  ASSERT_EQ(m.s().getTriangle().getScore(), 4);
  // The pickup's colour draw may have turned the bars off; the flag brings back the last pattern.
  P::setBarsActive(m.s(), true);
  m.frame();
  EXPECT_EQ(layers(m.recorder->calls),
            (std::vector<std::wstring>{L"fillRect", L"translate", L"bars", L"translate", L"Circle", L"SquareBack",
                                       L"SquareTop", L"drawConnectedLine", L"TriangleTailEnd", L"TriangleBack",
                                       L"TriangleTop", L"Blob", L"translate", L"ScoreDot"}));

  // Game over, the camera on its way: the star under the bodies, no circle; the score dots outside the
  // camera, the particles inside it.
  P::setScores(m.s(), 14, 4);
  P::triangle(m.s()).setPosition(TwoFloats(1100, 150));  // its tail far from the square: no push
  m.preparePickup(true, false);
  m.ticks(1);
  ASSERT_TRUE(m.s().isGameOver());
  // Lets the camera get some way along, so that its offset is clearly not zero below.
  m.ticks(5);
  // The expected list contains the burst, so some of its particles must still be alive.
  ASSERT_FALSE(m.s().getParticles().getParticles().empty());
  P::setBarsActive(m.s(), true);
  m.frame();
  EXPECT_EQ(layers(m.recorder->calls),
            (std::vector<std::wstring>{L"fillRect", L"translate", L"bars", L"translate", L"Star0", L"Star1",
                                       L"SquareBack", L"SquareTop", L"drawConnectedLine", L"TriangleTailEnd",
                                       L"TriangleBack", L"TriangleTop", L"Blob", L"translate", L"ScoreDot"}));
  const TwoFloats camera = m.s().getCameraOffset();
  ASSERT_NE(camera, TwoFloats(0, 0));
  const auto moves = m.recorder->callsOf(L"translate");
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0].position.y, 0.0f);  // the shake is horizontal
  // The world is shifted against the camera and then back by the same amount, which keeps the
  // score dots at fixed places on the screen.
  EXPECT_EQ(moves[1].position, -camera);
  EXPECT_EQ(moves[2].position, camera);
  GamePlayState::userBars = true;
}

TEST(GamePlayState, TitleOverBarsHasAShadowAndNeverABlackTitle) {
  struct Case { bool bars; int squareIndex; int texts; ThreeFloats titleColour; };
  // The title follows the square's colour, except that over bars black gives way to red. Two texts
  // are expected with bars, as the shadow is a text of its own.
  const Case cases[] = {
      {false, 0, 1, White},
      {false, 1, 1, Black},
      {true, 1, 2, Red},
      {true, 0, 2, White},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bars " << c.bars << " square " << c.squareIndex);
    Match m(61);
    if (c.bars) {
      // A known state, so that the loop takes the same number of draws in each run.
      Random::getGlobal().state = 5;
      while (!m.s().areBarsActive()) P::updateColours(m.s());
    }
    // Set after the loop, whose draws would otherwise decide the colours.
    P::setColours(m.s(), 2, c.squareIndex, c.squareIndex == 0 ? 1 : 0, c.squareIndex);
    m.frame();
    const auto texts = m.recorder->callsOf(L"drawTextCached");
    ASSERT_EQ(int(texts.size()), c.texts);
    if (c.bars) {
      // The shadow is drawn first, 2 to the right of and 2 below the title, so that the title
      // covers it.
      EXPECT_EQ(texts[0].position, TwoFloats(34, 98));
      EXPECT_EQ(texts[0].colour, Black);
      // The bars come right after the background fill.
      EXPECT_EQ(m.recorder->calls[1].op, L"rotate");
    }
    EXPECT_EQ(texts.back().position, TwoFloats(32, 96));
    EXPECT_EQ(texts.back().colour, c.titleColour);
  }
}

TEST(GamePlayState, FifteenDotsReachX570) {
  Match m(8);
  m.key(L"Action");
  // Set directly, without a pickup, so no win is declared at 15:14 and the match goes on.
  P::setScores(m.s(), 15, 14);
  m.frame();
  std::vector<RecordingDrawer::Call> dots;
  for (const auto& d : m.recorder->callsOf(L"drawImage"))
    if (d.name == L"ScoreDot") dots.push_back(d);
  ASSERT_EQ(dots.size(), 29u);
  // The square's dots come first in the list, so index 14 is its fifteenth. Its centre lies at 15
  // * 38 = 570.
  EXPECT_EQ(dots[14].position.x + 15, 570.0f);
  // The dots keep their full size at this score and are not shrunk to fit.
  EXPECT_EQ(dots[14].scale, TwoFloats(1, 1));
}

}  // namespace
