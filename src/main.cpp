/*
 * Prints one line and returns 0 without reading its arguments.
 */
#include <cstdio>

int main(int argc, char** argv) {
  std::puts("delvora: the game is being assembled");
  return 0;
}
