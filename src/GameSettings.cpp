// GameSettings: the game's side of AppSettings: title, version, start-up settings, key defaults and
// the factories for the drawer, the sounder and the global data.
#include "Orbwell/AppSettings.h"

#include "Orbwell/Application.h"
#include "Orbwell/GlobalData.h"
#include "Orbwell/KeyManager.h"
#include "Orbwell/drawing/GLESDrawer.h"
#include "Orbwell/drawing/GLImmediateDrawer.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/sound/GenericFileSounder.h"
#include "src/GamePlayState.h"

std::wstring AppSettings::applicationName = L"Vortane";
std::wstring AppSettings::applicationVersion = L"1.00";

namespace {
// Default key mappings, in the order they are added (an action's first key wins when
// "keyconfig.txt" lacks the action).
const wchar_t* const DefaultKeys[][2] = {
    {L"P1Up", L"CursorUp"},       {L"P1Up", L"w"},     {L"P1Left", L"CursorLeft"}, {L"P1Left", L"a"},
    {L"P1Right", L"CursorRight"}, {L"P1Right", L"d"},  {L"P1Down", L"CursorDown"}, {L"P1Down", L"s"},
    {L"Escape", L"Escape"},       {L"Action", L"Space"}, {L"Action", L"z"},        {L"DrawBars", L"b"},
};
}  // namespace

void AppSettings::initialise(CmdLineParams& /*params*/, Application* application, KeyManager& keys,
                             std::wstring& /*text*/) {
  aspectMode = KeepWidth;
  drawingAreaWidth = 1280;
  drawingAreaHeight = 720;
  application->registerGameState(L"GamePlayState", &GamePlayState::creator, true);
  for (const auto& mapping : DefaultKeys) keys.addMapping(mapping[0], mapping[1], true);
  const ThreeFloats red(1, 0, 0);
  const ThreeFloats white(1, 1, 1);
  setLoadingColours(red, white, white, red);
}

void AppSettings::setLoadingColours(const ThreeFloats& background, const ThreeFloats& lit, const ThreeFloats& unlit,
                                    const ThreeFloats& fade) {
  loadingColours[0] = background;
  loadingColours[1] = lit;
  loadingColours[2] = unlit;
  loadingColours[3] = fade;
}

boost::shared_ptr<Drawer> AppSettings::getDrawer(const std::wstring& name) {
  // Exactly this name asks for the fixed-function drawer; every other one, the empty name included,
  // for the shader drawer where the context can run it.
  if (name == L"GLImmediateDrawer") return boost::shared_ptr<Drawer>(new GLImmediateDrawer());
  if (GLESDrawer::isSupported()) return boost::shared_ptr<Drawer>(new GLESDrawer());
  OBW_LOG(L"GLESDrawer not supported. Falling back to GLImmediateDrawer");
  return boost::shared_ptr<Drawer>(new GLImmediateDrawer());
}

boost::shared_ptr<Sounder> AppSettings::getSounder() { return boost::shared_ptr<Sounder>(new GenericFileSounder()); }

boost::shared_ptr<GlobalData> AppSettings::getGlobalData() { return boost::shared_ptr<GlobalData>(new GlobalData()); }
