// The clock against the bare counter it rests on. Each timed call makes 1000 readings, so
// the per-reading cost shows in nanoseconds (the microseconds printed per 1000 calls).
#include "bench.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

namespace {

constexpr int kBatch = 1000;

} // namespace

LW_BENCH("time of day (per 1000 readings; initialised layer, counter trusted)")
{
    os_init_yos_ifs(nullptr);               // the time base; a no-op when already done
    os_double_gettimeofday();               // the one-time registry read stays out of the timing

    const double ours = lwbench::best_us([] {
        double sum = 0;
        for (int i = 0; i < kBatch; ++i)
            sum += os_double_gettimeofday();
        lwbench::keep(static_cast<unsigned long long>(sum));
    }, 200);
    const double qpc = lwbench::best_us([] {
        LARGE_INTEGER li;
        unsigned long long sum = 0;
        for (int i = 0; i < kBatch; ++i) {
            ::QueryPerformanceCounter(&li);
            sum += static_cast<unsigned long long>(li.QuadPart);
        }
        lwbench::keep(sum);
    }, 200);
    lwbench::row("os_double_gettimeofday", ours, "QPC", qpc);

    const double tv = lwbench::best_us([] {
        os_timeval t;
        unsigned long long sum = 0;
        for (int i = 0; i < kBatch; ++i) {
            os_gettimeofday(&t, nullptr);
            sum += static_cast<unsigned>(t.tv_usec);
        }
        lwbench::keep(sum);
    }, 200);
    const double sys = lwbench::best_us([] {
        FILETIME ft;
        unsigned long long sum = 0;
        for (int i = 0; i < kBatch; ++i) {
            ::GetSystemTimeAsFileTime(&ft);
            sum += ft.dwLowDateTime;
        }
        lwbench::keep(sum);
    }, 200);
    lwbench::row("os_gettimeofday", tv, "GetSystemTime", sys);
}
