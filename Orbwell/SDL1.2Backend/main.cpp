// main: the process entry of the executables; hands over to SDL_main.
#include "Orbwell/SDL1.2Backend/SDLMain.h"

int main(int argc, char** argv) { return SDL_main(argc, argv); }
