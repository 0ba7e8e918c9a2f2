// Test-build definitions of the game's hooks: each hook calls a replaceable function, so a test can
// decide what the engine gets (a recording state, drawer or sounder) without any game code.
#pragma once

#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

class Application;
class CmdLineParams;
class Drawer;
class GlobalData;
class KeyManager;
class ResourceManager;
class Sounder;
class AppSettings;

namespace testhooks {

// AppSettings::initialise; the default does nothing (a test that builds an application must
// register a start state here).
extern std::function<void(AppSettings&, CmdLineParams&, Application*, KeyManager&, std::wstring&)> initialise;
// AppSettings::getGlobalData; the default returns a new empty GlobalData.
extern std::function<boost::shared_ptr<GlobalData>()> getGlobalData;
// AppSettings::getDrawer; the default returns an empty pointer.
extern std::function<boost::shared_ptr<Drawer>(const std::wstring&)> getDrawer;
// AppSettings::getSounder; the default returns an empty pointer.
extern std::function<boost::shared_ptr<Sounder>()> getSounder;
// ResourceManager::initialiseResources; the default registers nothing.
extern std::function<void(ResourceManager&)> initialiseResources;

// Puts every hook back to its default.
void reset();

}  // namespace testhooks
