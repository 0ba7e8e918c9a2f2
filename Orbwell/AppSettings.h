// AppSettings: the settings object inside the application. The engine sets the defaults; the game
// defines the static strings and the hook functions (initialise, getGlobalData, getDrawer, getSounder).
#pragma once

#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Orbwell/helper/CmdLineParams.h"
#include "Orbwell/helper/ThreeFloats.h"

class Application;
class KeyManager;
class GlobalData;
class Drawer;
class Sounder;

class AppSettings : public CmdLineCallback {
public:
  // Aspect modes of the drawing area; any other value stretches it over the window.
  enum AspectMode { KeepRatio = 0, KeepWidth = 1 };

  // Engine defaults: 1280 by 720, KeepRatio, the default loading colours, no mouse grab.
  AppSettings();
  ~AppSettings() override {}

  // Stores (name, value) unless the name is there already (the first value stays).
  void cmdLineParameterFound(const std::wstring& name, const std::wstring& value) override;

  // Game hooks, defined by the game (the engine library defines none of them).
  // Fills the settings, registers the start state and the default key mappings.
  void initialise(CmdLineParams& params, Application* application, KeyManager& keys, std::wstring& text);
  boost::shared_ptr<GlobalData> getGlobalData();
  // The drawer for the "--drawer" value, not yet initialised.
  boost::shared_ptr<Drawer> getDrawer(const std::wstring& name);
  // The sound player; its construction starts its worker thread.
  boost::shared_ptr<Sounder> getSounder();

  // Background, lit cell, unlit cell and fade colours of the loading screen.
  void setLoadingColours(const ThreeFloats& background, const ThreeFloats& lit, const ThreeFloats& unlit,
                         const ThreeFloats& fade);

  // The title ("Vortane": caption, usage text, settings folder) and the version; defined by the game.
  static std::wstring applicationName;
  static std::wstring applicationVersion;

  std::map<std::wstring, std::wstring> parameters;
  int drawingAreaWidth = 1280;
  int drawingAreaHeight = 720;
  int aspectMode = KeepRatio;
  ThreeFloats loadingColours[4];
  bool grabMouse = false;
};
