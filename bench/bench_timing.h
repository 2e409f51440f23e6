// What the benchmarks share to time their phases and to make their data:
// a stopwatch read lap by lap, the time of one step, the median and 90th
// percentile of repeated timings, the process's resident memory, and random
// codes of a range.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// The milliseconds since it was made or last read.
class Stopwatch {
 public:
  double Lap() {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - start_).count();
    start_ = now;
    return ms;
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The milliseconds the step takes.
template <typename Step>
double Milliseconds(Step step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
  double median;
  double p90;
};

inline Figures Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 9 / 10]};
}

// The process's resident memory in MiB, as the system counts it (ps, top).
inline double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return -1;
}

// The prefix and a number drawn below `range`.
inline std::string Code(std::mt19937& random, const char* prefix, int range) {
  return prefix + std::to_string(random() % static_cast<unsigned>(range));
}
