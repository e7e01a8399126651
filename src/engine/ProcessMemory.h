#pragma once

namespace engine {

// The process's resident memory, from /proc (0 where there is none).
class ProcessMemory {
 public:
  static double RssMb();
  // The most the process has held resident so far.
  static double PeakRssMb();
  // A /proc/<pid>/status text's value of a "Name:   N kB" line, in MB; 0 when absent.
  static double StatusFieldMb(const char* status_text, const char* name);
};

}  // namespace engine
