/*
 * Holds the harness behind LW_BENCH: a registry of groups, the timers and the row printer. The
 * static registrars in each bench file fill the registry before main runs. main then initialises
 * the layer, sets the user's locale, prints the code page state, and runs each registered group
 * whose title contains the optional word. best_us keeps the fastest per-call average over its
 * rounds, measured with QueryPerformanceCounter. pair_us alternates one-round measurements of the
 * two functions and keeps each side's best.
 */
#include "bench.h"

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <clocale>
#include <mbctype.h>

namespace lwbench {

volatile unsigned long long g_sink = 0;

std::vector<Group> &groups()
{
    // A function-local static exists before its first use, so registrars in other files can add
    // groups during static initialisation in any order.
    static std::vector<Group> all;
    return all;
}

double best_us(const std::function<void()> &fn, int reps, int rounds)
{
    LARGE_INTEGER freq;
    ::QueryPerformanceFrequency(&freq);
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        LARGE_INTEGER t0, t1;
        ::QueryPerformanceCounter(&t0);
        for (int i = 0; i < reps; ++i)
            fn();
        ::QueryPerformanceCounter(&t1);
        // Ticks become microseconds per call. For example, 30,000 ticks at a 10 MHz frequency over
        // 5 reps gives 3,000 us / 5 = 600 us.
        const double us = static_cast<double>(t1.QuadPart - t0.QuadPart) * 1e6
                          / static_cast<double>(freq.QuadPart) / reps;
        if (us < best)
            best = us;
    }
    return best;
}

Pair pair_us(const std::function<void()> &ours, const std::function<void()> &theirs, int reps,
             int rounds)
{
    Pair best{1e300, 1e300};
    for (int r = 0; r < rounds; ++r) {
        // One round each, taken in turn, so both sides see the same machine state.
        const double a = best_us(ours, reps, 1);
        const double b = best_us(theirs, reps, 1);
        if (a < best.ours_us) best.ours_us = a;
        if (b < best.theirs_us) best.theirs_us = b;
    }
    return best;
}

void row(const std::string &ours, const std::function<void()> &ours_fn, const std::string &theirs,
         const std::function<void()> &theirs_fn, int reps)
{
    const Pair p = pair_us(ours_fn, theirs_fn, reps);
    row(ours, p.ours_us, theirs, p.theirs_us);
}

void row(const std::string &ours, double ours_us, const std::string &theirs, double theirs_us)
{
    // The ratio is printed as 0 when the runtime's time is 0, to avoid dividing by zero.
    std::printf("  %-26s %10.1f us   %-12s %10.1f us   ratio %5.2f\n", ours.c_str(), ours_us,
                theirs.c_str(), theirs_us, theirs_us > 0 ? ours_us / theirs_us : 0.0);
}

} // namespace lwbench

// lw_bench [WORD]: with WORD, only the groups whose title contains it.
int main(int argc, char **argv)
{
    const char *only = argc > 1 ? argv[1] : nullptr;
    // As a host program of the layer starts, naming the layer's module (loaded, so the
    // module-path queries find it at once).
    os_init_yos_ifs("launchwick.dll");
    // The empty name selects the user's locale; on failure no group runs, and the exit code is 1.
    if (os_setlocale(LC_ALL, "") == nullptr) {
        std::fprintf(stderr, "os_setlocale failed\n");
        return 1;
    }
    std::printf("code page %u, runtime multibyte code page %d, DBCS %s, xeOsCharsetType %d\n",
                ::GetACP(), _getmbcp(), os_is_dbcs_on() ? "on (double-byte paths)" : "off (single-byte paths)",
                xeOsCharsetType);
    std::printf("ratio = ours / runtime (lower is faster)\n");
    for (const lwbench::Group &g : lwbench::groups()) {
        // A plain substring match: "files" selects both the whole-files group and the
        // strings-files group.
        if (only != nullptr && ::strstr(g.name, only) == nullptr)
            continue;
        std::printf("\n%s\n", g.name);
        g.run();
    }
    // Printing the sink makes every stored result observable.
    std::printf("\n(sink %llu)\n", static_cast<unsigned long long>(lwbench::g_sink));
    return 0;
}
