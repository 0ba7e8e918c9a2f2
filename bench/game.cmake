# Game drawing benchmark: a busy match scene against empty frames (needs an X server to run).
add_executable(GameBench ${CMAKE_CURRENT_LIST_DIR}/GameBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/GLTestWindow.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/FakeApplication.cpp)
target_link_libraries(GameBench PRIVATE VortaneGame Orbwell)
target_include_directories(GameBench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
