// SDLMain: the program's entry behind main (SDL 1.2 does not rename main on Linux).
#pragma once

// Registers the SDL thread and lock backends, builds the application, runs it; returns 0.
int SDL_main(int argc, char** argv);
