/*
 * Reads the process's memory figures from /proc/self/status and sets glibc's threshold for mapping
 * large blocks.
 */
#include "engine/ProcessMemory.h"

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace engine {
namespace {
double Field(const char* name) {
  std::ifstream in("/proc/self/status");
  std::stringstream text;
  text << in.rdbuf();
  return ProcessMemory::StatusFieldMb(text.str().c_str(), name);
}
}  // namespace

double ProcessMemory::StatusFieldMb(const char* status, const char* name) {
  const size_t len = std::strlen(name);
  for (const char* line = status; line && *line;) {
    // The colon makes the whole name match, so "Vm" does not pick "VmRSS:". strtod skips the
    // padding and stops at the unit: "VmRSS:   2048 kB" gives 2.0.
    if (std::strncmp(line, name, len) == 0 && line[len] == ':') return std::strtod(line + len + 1, nullptr) / 1024.0;
    line = std::strchr(line, '\n');
    if (line) ++line;
  }
  return 0;
}

void ProcessMemory::ReturnLargeBlocks() {
#ifdef __GLIBC__
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

double ProcessMemory::RssMb() { return Field("VmRSS"); }
double ProcessMemory::PeakRssMb() { return Field("VmHWM"); }

}  // namespace engine
