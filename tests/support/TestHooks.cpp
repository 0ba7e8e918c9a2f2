// Test-build definitions of the game's hooks, forwarding to the replaceable functions of TestHooks.h.
#include "support/TestHooks.h"

#include "Orbwell/AppSettings.h"
#include "Orbwell/GlobalData.h"
#include "Orbwell/ResourceManager.h"

// Lets tests steer the engine's start-up: the AppSettings and ResourceManager hooks each call the
// matching std::function in testhooks when it is set, and otherwise fall back to a harmless
// default. Those functions are globals shared by the whole test program, so a replacement lasts
// until it is overwritten or reset() runs. setLoadingColours forwards nothing and simply stores
// its colours.
std::wstring AppSettings::applicationName = L"VortaneTest";
std::wstring AppSettings::applicationVersion = L"1.00";

namespace testhooks {

std::function<void(AppSettings&, CmdLineParams&, Application*, KeyManager&, std::wstring&)> initialise;
std::function<boost::shared_ptr<GlobalData>()> getGlobalData;
std::function<boost::shared_ptr<Drawer>(const std::wstring&)> getDrawer;
std::function<boost::shared_ptr<Sounder>()> getSounder;
std::function<void(ResourceManager&)> initialiseResources;

void reset() {
  // An empty std::function tests false, which is what sends the hooks below to their defaults;
  // calling one unchecked would throw.
  initialise = nullptr;
  getGlobalData = nullptr;
  getDrawer = nullptr;
  getSounder = nullptr;
  initialiseResources = nullptr;
}

}  // namespace testhooks

void AppSettings::initialise(CmdLineParams& params, Application* application, KeyManager& keys,
                             std::wstring& text) {
  if (testhooks::initialise) testhooks::initialise(*this, params, application, keys, text);
}

boost::shared_ptr<GlobalData> AppSettings::getGlobalData() {
  if (testhooks::getGlobalData) return testhooks::getGlobalData();
  // Each call makes a new object, so two calls don't share state unless a test's function returns
  // the same pointer.
  return boost::shared_ptr<GlobalData>(new GlobalData());
}

boost::shared_ptr<Drawer> AppSettings::getDrawer(const std::wstring& name) {
  if (testhooks::getDrawer) return testhooks::getDrawer(name);
  return boost::shared_ptr<Drawer>();
}

boost::shared_ptr<Sounder> AppSettings::getSounder() {
  if (testhooks::getSounder) return testhooks::getSounder();
  return boost::shared_ptr<Sounder>();
}

void AppSettings::setLoadingColours(const ThreeFloats& background, const ThreeFloats& lit,
                                    const ThreeFloats& unlit, const ThreeFloats& fade) {
  // The index order is background, lit, unlit, fade.
  loadingColours[0] = background;
  loadingColours[1] = lit;
  loadingColours[2] = unlit;
  loadingColours[3] = fade;
}

void ResourceManager::initialiseResources() {
  if (testhooks::initialiseResources) testhooks::initialiseResources(*this);
}
