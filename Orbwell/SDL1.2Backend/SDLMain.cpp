// SDLMain: the program's entry: backends, the application, the command line, the main loop.
#include "Orbwell/SDL1.2Backend/SDLMain.h"

#include <string>
#include <vector>

#include "Orbwell/SDL1.2Backend/SDL1_2Application.h"
#include "Orbwell/SDL1.2Backend/SDL1_2CriticalSection.h"
#include "Orbwell/SDL1.2Backend/SDL1_2Thread.h"
#include "Orbwell/helper/CmdLineParams.h"
#include "Orbwell/helper/CriticalSection.h"
#include "Orbwell/helper/DebugLogFile.h"
#include "Orbwell/helper/Thread.h"
#include "Orbwell/helper/UTF8File.h"

int SDL_main(int argc, char** argv) {
  Thread::setBackendThreadCreator(&SDL1_2Thread::creator);
  CriticalSection::setBackendCritSecCreator(&SDL1_2CriticalSection::creator);
  OBW_LOG(L"SDL1.2Main: App started.");

  SDL1_2Application application;
  {
    // The arguments after the program's own name.
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i) {
      std::wstring argument;
      UTF8File::charToWstring(argv[i], argument);
      arguments.push_back(argument);
    }
    CmdLineParams params(arguments);
    OBW_LOG(L"SDL1.2Main: CmdLineParams initialised.");

    application.initialise(params);
    OBW_LOG(L"SDL1.2Main: Application initialised.");
    application.eventLoop();
    OBW_LOG(L"SDL1.2Main: Quitting.");
  }  // the parameters go before the application
  return 0;
}
