// GameState: one screen of the program, with its input handlers; and the factories that make states.
#pragma once

#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/Application.h"
#include "Orbwell/helper/TwoFloats.h"

class Drawer;
class GlobalData;
class ResourceManager;
class Sounder;

class GameState {
public:
  // Stores the application; the sounder is the derived class's to keep.
  GameState(Application& application, boost::shared_ptr<Sounder>& sounder);
  virtual ~GameState() {}

  // One fixed step of 1/60 s.
  virtual void update() {}
  // One frame; interpolation in [0, 1) between the last two steps.
  virtual void draw(boost::shared_ptr<Drawer>& drawer, float interpolation) = 0;
  // action ("" when the key has none), key or button name, modifier value.
  virtual void keyDown(const std::wstring& /*action*/, const std::wstring& /*keyName*/, int /*modifier*/) {}
  virtual void keyUp(const std::wstring& /*action*/, const std::wstring& /*keyName*/, int /*modifier*/) {}
  // SDL button number, position in drawing-area coordinates.
  virtual void mouseDown(int /*button*/, const TwoFloats& /*position*/) {}
  virtual void mouseUp(int /*button*/, const TwoFloats& /*position*/) {}
  virtual void mouseMove(const TwoFloats& /*position*/) {}
  // false: wheel up; true: wheel down.
  virtual void mouseWheel(bool /*down*/) {}
  // action (or ""), axis value in [-1, 1), joystick number, axis number.
  virtual void joyMove(const std::wstring& /*action*/, float /*value*/, int /*joystick*/, int /*axis*/) {}
  virtual std::wstring getName() const = 0;

  // Plain forwards to the application.
  void quit();
  void setMousePos(const TwoFloats& position);
  const ResourceManager& getResourceManager() const;
  const TwoFloats& getDrawingAreaSize() const;
  boost::shared_ptr<GlobalData> getGlobalData();
  void nextState(const std::wstring& name, const std::wstring& ignored);

protected:
  Application& application;
};

class GameStateCreatorBase {
public:
  virtual ~GameStateCreatorBase() {}
  // A new state; the base's own returns an empty pointer.
  virtual boost::shared_ptr<GameState> createInstance(Application& /*application*/,
                                                      boost::shared_ptr<Sounder>& /*sounder*/) const {
    return boost::shared_ptr<GameState>();
  }
};

// Makes states of class T, constructible from (Application&, boost::shared_ptr<Sounder>&).
template <class T>
class GameStateCreator : public GameStateCreatorBase {
public:
  boost::shared_ptr<GameState> createInstance(Application& application,
                                              boost::shared_ptr<Sounder>& sounder) const override {
    return boost::shared_ptr<GameState>(new T(application, sounder));
  }
};
