#pragma once
// What the bench reads from the process and the clocks.
#include <vector>

// Resident memory of this process in MB (pages counted in /proc/self/statm); 0 when unreadable.
double residentMegabytes();

// Seconds since this process was started by the kernel (its start time in /proc/self/stat, in
// clock ticks since boot, against the boot-time clock): includes loading the libraries before main.
double secondsSinceProcessStart();

// Seconds on a monotonic clock, and CPU seconds used by the calling thread.
double wallSeconds();
double threadCpuSeconds();

// Runs the same fixed piece of CPU work on every call (about 0.1 to 0.2 ms on a desktop core,
// passes over a buffer of 1 MB) and returns the calling thread's CPU time for it in ms.
double controlWorkCpuMs();

// The value below which the fraction `p` (0..1) of `values` lies (nearest rank); 0 when empty.
double percentile(std::vector<double> values, double p);
