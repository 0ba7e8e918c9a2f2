# Sound mixer benchmark: GenericFileSounder::getAudio, and the same work through SDL's audio thread
# for this mixer and for SDL_mixer 1.2.
pkg_check_modules(SDLMIXER IMPORTED_TARGET SDL_mixer)
if(SDLMIXER_FOUND)
  add_executable(SounderBench ${CMAKE_CURRENT_LIST_DIR}/SounderBench.cpp)
  target_link_libraries(SounderBench PRIVATE benchmark::benchmark Orbwell PkgConfig::SDLMIXER)
  target_compile_definitions(SounderBench PRIVATE ORBWELL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
else()
  message(STATUS "SDL_mixer not found: SounderBench is not built")
endif()
