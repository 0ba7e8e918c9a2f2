// GLLiveObjects: how many textures, buffers, vertex arrays, programs and shaders the current GL
// context holds, for the tests that check what a drawer leaves behind.
#pragma once

#include <ostream>

namespace gltest {

struct LiveObjects {
  int textures = 0;
  int buffers = 0;
  int vertexArrays = 0;
  int programsAndShaders = 0;  // one namespace in GL
  bool operator==(const LiveObjects& o) const {
    return textures == o.textures && buffers == o.buffers && vertexArrays == o.vertexArrays &&
           programsAndShaders == o.programsAndShaders;
  }
};

std::ostream& operator<<(std::ostream& out, const LiveObjects& l);

// Counts the objects of the current context by asking about every name handed out so far. Mesa
// hands out a context's names in increasing order and never again, so a fresh name lies above
// every name made before it (a name only generated, never bound, is no object yet). One counter a
// context: it checks (a gtest failure) that the fresh names keep growing, since the count would
// miss objects if not. Needs a current context with buffers and vertex array objects.
class LiveObjectCounter {
public:
  LiveObjects count();

private:
  unsigned int last[4] = {0, 0, 0, 0};
};

}  // namespace gltest
