// A long run of play: the real binary plays SOAK_DIGS automatic digs (default 5,000) headless in
// one process; its resident memory is read at dig 100 (the baseline, once everything has been
// loaded and played at least once), at 2,000 and at the last dig. Reported: the RSS at each and
// its ratio to the baseline (flat memory stays near 1), and digs per second. Not part of CI.
// DELVORA_BINARY names another binary to soak (default: the one built beside this program).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double RssMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

int SoakDigs() {
  const char* env = std::getenv("SOAK_DIGS");
  const int n = env ? std::atoi(env) : 5000;
  return n > 100 ? n : 5000;
}

void BM_SoakAutoDigs(benchmark::State& state) {
  const char* given = std::getenv("DELVORA_BINARY");
  const fs::path bin = given ? fs::path(given) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "delvora";
  const fs::path data = fs::temp_directory_path() / ("delvora-soak-" + std::to_string(::getpid()));
  const int digs = SoakDigs();
  // Read one dig after the last measured one, so the process is still there to be measured.
  const std::vector<int> marks = {100, 2000, digs};
  for (auto _ : state) {
    fs::remove_all(data);
    int out[2];
    if (::pipe(out) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
      ::close(out[0]);
      const std::string n = std::to_string(digs + 1);
      ::execl(bin.c_str(), "delvora", "--headless", "--ads", "fill", "--seed", "5", "--auto-digs", n.c_str(),
              "--data-dir", data.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    std::FILE* lines = ::fdopen(out[0], "r");
    std::map<int, double> rss;
    std::string total;
    char buf[512];
    while (std::fgets(buf, sizeof buf, lines)) {
      int n = 0;
      if (std::sscanf(buf, "dig %d:", &n) == 1) {
        for (int m : marks)
          if (n == m) rss[m] = RssMb(pid);
      } else if (std::string(buf).rfind("total:", 0) == 0) {
        total = buf;
      }
    }
    std::fclose(lines);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || rss.size() != marks.size()) {
      state.SkipWithError(("the run failed: " + total).c_str());
      return;
    }
    const size_t at = total.find(" digs/s");
    const size_t from = total.rfind(", ", at);
    const double rate = at != std::string::npos && from != std::string::npos ? std::stod(total.substr(from + 2)) : 0;
    state.counters["rss_100_mb"] = rss[100];
    state.counters["rss_2000_mb"] = rss[2000];
    state.counters["rss_last_mb"] = rss[digs];
    state.counters["rss_last_vs_100"] = rss[digs] / rss[100];
    state.counters["rss_2000_vs_100"] = rss[2000] / rss[100];
    state.counters["digs"] = digs;
    state.counters["digs_per_s"] = rate;
  }
  fs::remove_all(data);
}

BENCHMARK(BM_SoakAutoDigs)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
