// GameState: the base of every state; its non-virtual operations forward to the application.
#include "Orbwell/GameState.h"

// Each operation goes straight to the application reference stored at construction, which is not
// owned and must outlive the state. The sounder is ignored here, so a derived class that plays
// sound has to keep its own pointer.
GameState::GameState(Application& app, boost::shared_ptr<Sounder>& /*sounder*/) : application(app) {}

void GameState::quit() { application.quit(); }

void GameState::setMousePos(const TwoFloats& position) { application.setMousePos(position); }

const ResourceManager& GameState::getResourceManager() const { return application.getResourceManager(); }

const TwoFloats& GameState::getDrawingAreaSize() const { return application.getDrawingAreaSize(); }

boost::shared_ptr<GlobalData> GameState::getGlobalData() { return application.getGlobalData(); }

void GameState::nextState(const std::wstring& name, const std::wstring& ignored) {
  application.nextState(name, ignored);
}
