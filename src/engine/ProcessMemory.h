#pragma once

namespace engine {

// The process's resident memory, from /proc (0 where there is none).
class ProcessMemory {
 public:
  static double RssMb();
  // The most the process has held resident so far.
  static double PeakRssMb();
  // Large blocks (raster pixels, textures of a software GL) are mapped on their own and given
  // back when freed, rather than left in the heap for the next allocation to maybe reuse:
  // glibc's default raises that threshold to the largest block freed so far, so a warm start
  // that reads and frees a few hundred rasters keeps their pages resident. Call once at start.
  static void ReturnLargeBlocks();
  static constexpr int kLargeBlock = 256 << 10;
  // A /proc/<pid>/status text's value of a "Name:   N kB" line, in MB; 0 when absent.
  static double StatusFieldMb(const char* status_text, const char* name);
};

}  // namespace engine
