// GLTestWindow: an SDL 1.2 OpenGL window for the tests and benchmarks that draw (their one use of SDL windows).
#pragma once

#include <string>

namespace gltest {

// Opens (or re-opens at another size) a double-buffered OpenGL window on $DISPLAY; false with the
// reason in `error` when there is no X server or no OpenGL visual.
bool openWindow(int width, int height, std::string& error);
// Shows the back buffer.
void swapBuffers();
// Closes the window and shuts SDL down.
void closeWindow();

}  // namespace gltest
