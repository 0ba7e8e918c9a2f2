// The shader drawer clears its modelview's saved matrices at every frame end: GLMatrix::clear
// allocates nothing. This executable replaces the global allocation functions with counting ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "Orbwell/drawing/GLMatrix.h"

namespace {
bool counting = false;  // one thread
long allocations = 0;

void* allocate(std::size_t size) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
}  // namespace

// The array forms call these (or, under ASan, are its own on both sides).
void* operator new(std::size_t size) {
  void* p = allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

TEST(GLMatrixAllocation, ClearDropsTheSavedMatricesWithoutAllocating) {
  GLMatrix m;
  for (int frame = 0; frame < 3; ++frame) {
    m.identity();
    m.push();
    m.translate(1, 2, 3);
    m.push();
    m.push();
    m.pop();  // two left saved, as a frame that does not pop them all
    counting = true;
    m.clear();
    m.clear();  // and a frame whose pushes and pops came in pairs
    counting = false;
    EXPECT_EQ(m.matrix[12], 1.0f);  // the current matrix stays
    m.pop();                        // nothing saved any more: the identity
    EXPECT_EQ(m.matrix[12], 0.0f);
  }
  EXPECT_EQ(allocations, 0);

  // The counter does count: a new matrix makes its empty stack.
  counting = true;
  {
    GLMatrix other;
    other.push();
  }
  counting = false;
  EXPECT_GE(allocations, 1);
}

}  // namespace
