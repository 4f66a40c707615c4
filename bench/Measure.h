#pragma once
// What the bench reads from the process and the clocks.
#include <cstddef>
#include <vector>

// Resident memory of this process in MB (pages counted in /proc/self/statm); 0 when unreadable.
double residentMegabytes();

// Bytes the C heap has handed out and not got back, in MB (glibc's mallinfo2): when resident
// memory grows while this stays, the growth is not held by live allocations.
double heapInUseMegabytes();

// Seconds since this process was started by the kernel (its start time in /proc/self/stat, in
// clock ticks since boot, against the boot-time clock): includes loading the libraries before main.
double secondsSinceProcessStart();

// Seconds on a monotonic clock, CPU seconds used by the calling thread, and CPU seconds used
// by the whole process (all its threads: the software rasteriser's too).
double wallSeconds();
double threadCpuSeconds();
double processCpuSeconds();

// Runs the same fixed piece of CPU work on every call (about 0.1 to 0.2 ms on a desktop core,
// passes over a buffer of 1 MB) and returns the calling thread's CPU time for it in ms.
double controlWorkCpuMs();

// The value below which the fraction `p` (0..1) of `values` lies (nearest rank); 0 when empty.
double percentile(std::vector<double> values, double p);

// The distribution of per-frame times in ms over a run of any length, in memory fixed at
// construction, so that a long run's figures do not grow the memory they are measuring: counts in
// bins 0.5 % wide on a log scale (1e-4 ms to 1e7 ms; values outside count in the end bins). The
// count, the maximum and the count above a limit are exact; percentiles lie within 0.5 % of the
// exact nearest-rank value.
class TimeDistribution {
 public:
  explicit TimeDistribution(double limitMs = 4.0);
  void add(double ms);
  std::size_t count() const { return count_; }
  double max() const { return count_ > 0 ? max_ : 0.0; }
  // Values above the limit given at construction.
  std::size_t countAboveLimit() const { return aboveLimit_; }
  double limit() const { return limit_; }
  // Nearest rank, as percentile above; 0 when empty.
  double percentile(double p) const;

 private:
  std::vector<unsigned> bins_;
  std::size_t count_ = 0;
  std::size_t aboveLimit_ = 0;
  double min_ = 0.0;
  double max_ = 0.0;
  double limit_;
};
