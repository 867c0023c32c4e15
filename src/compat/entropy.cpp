#include "compat/entropy.h"

#include <cstdio>
#include <ctime>

int64_t ReadHighResolutionCounter()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

size_t ReadSystemPerformanceData(unsigned char* pch, size_t nSize)
{
    // Kernel statistics that move all the time: CPU and interrupt counters, memory, disk and
    // network traffic, scheduler statistics and this process's own accounting.
    static const char* const files[] = {
        "/proc/stat",        "/proc/interrupts", "/proc/softirqs", "/proc/meminfo",
        "/proc/vmstat",      "/proc/diskstats",  "/proc/net/dev",  "/proc/net/snmp",
        "/proc/loadavg",     "/proc/schedstat",  "/proc/uptime",   "/proc/self/stat",
        "/proc/self/status", "/proc/self/io",    "/proc/zoneinfo", "/proc/slabinfo",
    };
    size_t nUsed = 0;
    for (const char* pszFile : files) {
        if (nUsed >= nSize) break;
        FILE* file = fopen(pszFile, "rb");
        if (!file) continue;
        nUsed += fread(pch + nUsed, 1, nSize - nUsed, file);
        fclose(file);
    }
    return nUsed;
}
