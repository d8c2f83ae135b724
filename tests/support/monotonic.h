// The monotonic clock in nanoseconds: the clock the test driver stamps the
// frame log with, so that the two can be compared.
#ifndef ORBITRAK_MONOTONIC_H
#define ORBITRAK_MONOTONIC_H

#include <time.h>

inline long long monotonic_ns()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

#endif
