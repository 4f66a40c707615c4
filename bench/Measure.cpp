/*
 * Reads memory and time figures from Linux and glibc, and reduces series of times to percentiles.
 * The free percentile function sorts a copy of all the values, while TimeDistribution only counts
 * them in logarithmic bins; both pick by nearest rank. A reading of wallSeconds means nothing
 * alone: subtract two of them.
 */
#include "Measure.h"

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

double residentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long totalPages = 0, residentPages = 0;
  if (!(statm >> totalPages >> residentPages)) return 0.0;
  return static_cast<double>(residentPages) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double heapInUseMegabytes() {
  // Large blocks that malloc maps on their own are counted in hblkhd and not in uordblks, so both
  // are needed.
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

double secondsSinceProcessStart() {
  std::ifstream statFile("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold spaces: fields are counted after its closing one.
  const size_t afterName = stat.rfind(')');
  if (afterName == std::string::npos) return 0.0;
  // Skips the closing parenthesis and the space after it, so the first field read is the state.
  std::istringstream fields(stat.substr(afterName + 2));
  std::string field;
  // Field 3 (state) is the first after the name; the start time is field 22.
  for (int index = 3; index < 22 && fields >> field; ++index) {
  }
  unsigned long long startTicks = 0;
  if (!(fields >> startTicks)) return 0.0;
  // The start time counts from boot with suspended time included, which CLOCK_MONOTONIC would
  // leave out.
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double sinceBoot = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
  return sinceBoot - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double controlWorkCpuMs() {
  // Static, so only the first call allocates and fills it, and that happens before the clock is
  // read.
  static std::vector<float> buffer(1 << 18, 1.0f);
  static volatile float sink = 0.0f;
  const double start = threadCpuSeconds();
  float sum = 0.0f;
  // Each pass starts one float later and steps 16 floats (64 bytes), so the 16 passes together add
  // every element exactly once.
  for (int pass = 0; pass < 16; ++pass)
    for (size_t i = static_cast<size_t>(pass); i < buffer.size(); i += 16) sum += buffer[i] * 1.0001f;
  // The volatile write keeps the compiler from dropping the sums as unused.
  sink = sink + sum;
  return (threadCpuSeconds() - start) * 1000.0;
}

namespace {

constexpr double kLowestBinMs = 1e-4;
constexpr double kBinRatio = 1.005;
const double kLogBinRatio = std::log(kBinRatio);
// ln(1e11) / ln(1.005) is about 5078.3, rounded up to 5079, plus one: 5080 bins. This may be
// computed during start-up, so a TimeDistribution that is a global in another source file could be
// built before it is set.
const size_t kBinCount = static_cast<size_t>(std::ceil(std::log(1e7 / kLowestBinMs) / kLogBinRatio)) + 1;

}  // namespace

TimeDistribution::TimeDistribution(double limitMs) : bins_(kBinCount, 0u), limit_(limitMs) {}

void TimeDistribution::add(double ms) {
  // Times at or below the lowest bin go to bin 0 without a logarithm, which 0 would not survive. 1
  // ms gives ln(10000) / ln(1.005), about 1846.7, so bin 1846.
  const double bin = ms > kLowestBinMs ? std::floor(std::log(ms / kLowestBinMs) / kLogBinRatio) : 0.0;
  ++bins_[std::min(static_cast<size_t>(bin), bins_.size() - 1)];
  min_ = count_ == 0 ? ms : std::min(min_, ms);
  max_ = count_ == 0 ? ms : std::max(max_, ms);
  ++count_;
  if (ms > limit_) ++aboveLimit_;
}

// Walks the bins until the running count reaches the rank. If 1 ms is the only value, bin 1846 has
// its middle near 0.9992, and the clamp to the smallest and largest value seen returns exactly 1.
double TimeDistribution::percentile(double p) const {
  if (count_ == 0) return 0.0;
  const double rank =
      std::clamp(std::ceil(p * static_cast<double>(count_)), 1.0, static_cast<double>(count_));
  size_t seen = 0;
  size_t bin = 0;
  for (; bin < bins_.size(); ++bin) {
    seen += bins_[bin];
    if (static_cast<double>(seen) >= rank) break;
  }
  // The bin's geometric middle, within what was seen.
  const double middle = kLowestBinMs * std::exp((static_cast<double>(bin) + 0.5) * kLogBinRatio);
  return std::clamp(middle, min_, max_);
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // With 10 values, p = 0.5 gives rank 5 (index 4) and p = 0.95 gives 9.5, so rank 10, the
  // largest. The clamp below makes p = 0 the smallest value.
  const double rank = std::ceil(p * static_cast<double>(values.size()));
  const size_t index = static_cast<size_t>(std::clamp(rank, 1.0, static_cast<double>(values.size()))) - 1;
  return values[index];
}
