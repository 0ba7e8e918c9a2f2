// LoadingScreen: the first state; loads every registered resource, one per drawn frame, behind a
// spiral of lit cells on a 16 by 9 grid, fades out and switches to "-start state-".
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/GameState.h"
#include "Orbwell/helper/ThreeFloats.h"

class Sounder;

class LoadingScreen : public GameState {
public:
  static const int GridWidth = 16;
  static const int GridHeight = 9;

  LoadingScreen(Application& application, boost::shared_ptr<Sounder> sounder);
  ~LoadingScreen() override;

  // Copies four colours: background, lit cell, unlit cell, fade.
  void setColours(const ThreeFloats* colours);
  // All the work: count, draw the grid, load one item, trace the spiral, fade, switch.
  void draw(boost::shared_ptr<Drawer>& drawer, float interpolation) override;
  void keyDown(const std::wstring& action, const std::wstring& keyName, int modifier) override;
  std::wstring getName() const override { return L"LoadingScreen"; }

  static GameStateCreator<LoadingScreen> creator;

  // Read-only views for tests and diagnostics.
  int getNumItems() const { return numItems; }
  int getNumLoaded() const { return numLoaded; }
  float getFade() const { return fade; }
  float getCell(int row, int column) const { return grid[row][column]; }

private:
  void loadOneItem(boost::shared_ptr<Drawer>& drawer);
  // Moves (phase, itemIndex, childIndex) forward to the next item that exists; phase 6 when none.
  void advancePhase();
  // Starts the fade-out overlay at 0.02 (step 0.02 per drawn frame).
  void startFade();
  // Lights the spiral up to numLoaded / numItems.
  void traceSpiral();

  int numItems = 0;
  int numLoaded = 0;
  int phase = 6;
  int itemIndex = 0;
  int childIndex = 0;
  boost::shared_ptr<Sounder> sounder;
  ThreeFloats colours[4];
  float grid[GridHeight][GridWidth] = {};
  float progress = 0.0f;
  float fade = 0.0f;
};
