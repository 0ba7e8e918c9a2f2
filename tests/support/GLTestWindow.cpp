// GLTestWindow: SDL_SetVideoMode with SDL_OPENGL in a window.
#include "support/GLTestWindow.h"

#include <SDL.h>

#include <cstdlib>

namespace gltest {

bool openWindow(int width, int height, std::string& error) {
  // Without a display classic SDL falls back to a text-mode driver; refuse instead.
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    error = "no X server: DISPLAY is not set";
    return false;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // Off the visible screen unless a test places it: tests on a shared X server run in parallel, and
  // a window under the pointer would take the input of tests that drive a game window there.
  setenv("SDL_VIDEO_WINDOW_POS", "4000,4000", 0);
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL_Init failed: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  if (!SDL_SetVideoMode(width, height, 0, SDL_OPENGL)) {
    error = std::string("SDL_SetVideoMode failed: ") + SDL_GetError();
    SDL_Quit();
    return false;
  }
  return true;
}

void swapBuffers() { SDL_GL_SwapBuffers(); }

void closeWindow() { SDL_Quit(); }

}  // namespace gltest
