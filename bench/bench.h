// A minimal benchmark harness: each bench/*.cpp registers groups of rows with LW_BENCH;
// main() sets the user's locale and runs the groups in file order.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace lwbench {

struct Group {
    const char *name;
    void (*run)();
};

std::vector<Group> &groups();

struct Registrar {
    Registrar(const char *name, void (*run)()) { groups().push_back({name, run}); }
};

// Best time in microseconds of fn over `rounds` rounds of `reps` calls each.
double best_us(const std::function<void()> &fn, int reps, int rounds = 5);

// Best times of two functions measured in alternating rounds, so that a burst of load on
// the machine hits both alike.
struct Pair {
    double ours_us;
    double theirs_us;
};
Pair pair_us(const std::function<void()> &ours, const std::function<void()> &theirs, int reps,
             int rounds = 7);

// One row: our function against the runtime's on the same work, with their ratio.
void row(const std::string &ours, double ours_us, const std::string &theirs, double theirs_us);

// The same, timing both with pair_us.
void row(const std::string &ours, const std::function<void()> &ours_fn, const std::string &theirs,
         const std::function<void()> &theirs_fn, int reps);

// Keeps results alive so the compiler cannot drop the calls.
extern volatile unsigned long long g_sink;
inline void keep(unsigned long long v) { g_sink = g_sink + v; }
inline void keep(const void *p) { g_sink = g_sink + reinterpret_cast<unsigned long long>(p); }

} // namespace lwbench

#define LW_BENCH_CAT2(a, b) a##b
#define LW_BENCH_CAT(a, b) LW_BENCH_CAT2(a, b)
#define LW_BENCH(name)                                                                 \
    static void LW_BENCH_CAT(lw_bench_, __LINE__)();                                   \
    static const lwbench::Registrar LW_BENCH_CAT(lw_bench_reg_, __LINE__)(             \
        name, LW_BENCH_CAT(lw_bench_, __LINE__));                                      \
    static void LW_BENCH_CAT(lw_bench_, __LINE__)()
