// A small deterministic fuzzer for the layer's parsers: seed inputs mutated by a fixed-seed
// generator, each input placed against a no-access page so that a read or write past it
// faults at once, and checked by the target's own invariants and models.
//
// LW_FUZZ_ITERATIONS sets the number of generated inputs per target (the default keeps the
// whole program within seconds); LW_FUZZ_SEED changes the generator's seed for a longer
// run. Inputs in tests/fuzz/corpus/<target>/ are replayed first: crashers found earlier stay
// there as regression inputs. A failing or crashing input is written to
// fuzz-<target>-failure.bin in the working directory and printed in hex.
#pragma once

#include "os/core/os_layer.h"
#include "os/core/win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace fuzz {

// splitmix64: fast, and the same sequence on every host.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(next() % n); }
    bool chance(unsigned one_in) { return below(one_in) == 0; }
    template <class T> const T &pick(const std::vector<T> &v) { return v[below(static_cast<unsigned>(v.size()))]; }

private:
    uint64_t state_;
};

// Pages of read-write memory between two no-access pages. A buffer handed out ends exactly
// at the upper guard page; the bytes in front of it hold a canary that must survive.
class Arena {
public:
    static constexpr size_t kCanary = 64;

    explicit Arena(size_t capacity = 64 * 1024)
    {
        SYSTEM_INFO si;
        ::GetSystemInfo(&si);
        page_ = si.dwPageSize;
        rw_ = (capacity + kCanary + page_ - 1) / page_ * page_;
        base_ = static_cast<char *>(
            ::VirtualAlloc(nullptr, rw_ + 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (base_ != nullptr) {
            ::VirtualProtect(base_, page_, PAGE_NOACCESS, &old);
            ::VirtualProtect(base_ + page_ + rw_, page_, PAGE_NOACCESS, &old);
        }
    }
    ~Arena()
    {
        if (base_ != nullptr)
            ::VirtualFree(base_, 0, MEM_RELEASE);
    }
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    size_t capacity() const { return rw_ - kCanary; }

    // n bytes filled with fill, ending at the guard page.
    char *reserve(size_t n, unsigned char fill = 0xCC)
    {
        n = std::min(n, capacity());
        start_ = base_ + page_ + rw_ - n;
        std::memset(start_ - kCanary, kCanaryByte, kCanary);
        std::memset(start_, fill, n);
        return start_;
    }
    // A copy of the bytes, ending at the guard page.
    char *place(const void *data, size_t n)
    {
        char *p = reserve(n);
        std::memcpy(p, data, std::min(n, capacity()));
        return p;
    }
    // A terminated copy of text whose terminator is the last readable byte.
    char *place_text(const std::string &text) { return place(text.c_str(), text.size() + 1); }
    bool canary_intact() const
    {
        for (size_t i = 0; i < kCanary; ++i)
            if (static_cast<unsigned char>(start_[-static_cast<long>(kCanary) + static_cast<long>(i)]) != kCanaryByte)
                return false;
        return true;
    }

private:
    static constexpr unsigned char kCanaryByte = 0xE7;
    char *base_ = nullptr;
    char *start_ = nullptr;
    size_t page_ = 4096;
    size_t rw_ = 0;
};

inline unsigned long env_number(const char *name, unsigned long fallback)
{
    const char *v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtoul(v, nullptr, 10) : fallback;
}

inline std::string hex(const std::string &s)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The input under test, for the crash report of the unhandled-exception filter.
struct Current {
    const char *target = "";
    std::string input;
    unsigned long index = 0;   // inputs run before this one
};
inline Current &current()
{
    static Current c;
    return c;
}

inline void save_failure(const char *target, const std::string &input)
{
    const std::string name = std::string("fuzz-") + target + "-failure.bin";
    if (std::FILE *f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
}

// A fault in a target ends the process; the filter names the input first. It runs only for
// exceptions nobody handles, so the layer's own probing of pointers does not trigger it.
inline LONG WINAPI report_crash(EXCEPTION_POINTERS *info)
{
    const Current &c = current();
    std::fprintf(stderr, "\nfuzz: target %s crashed (exception 0x%08lx at %p) on input %lu: %s\n",
                 c.target, static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                 info->ExceptionRecord->ExceptionAddress, c.index + 1, hex(c.input).c_str());
    std::fflush(stderr);
    save_failure(c.target, c.input);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Seeds are short texts of the target's grammar; dictionary entries are spliced in as whole
// tokens, which finds deep paths much sooner than single random bytes.
struct Grammar {
    std::vector<std::string> seeds;
    std::vector<std::string> tokens;
};

inline std::string mutate(Rng &rng, const Grammar &g, const std::vector<std::string> &pool)
{
    std::string s = rng.pick(pool);
    const unsigned steps = 1 + rng.below(6);
    for (unsigned k = 0; k < steps; ++k) {
        const size_t at = s.empty() ? 0 : rng.below(static_cast<unsigned>(s.size() + 1));
        switch (rng.below(9)) {
        case 0:   // flip a byte
            if (!s.empty())
                s[rng.below(static_cast<unsigned>(s.size()))] = static_cast<char>(rng.below(256));
            break;
        case 1:   // insert a random byte, often an interesting one
            s.insert(at, 1, rng.chance(2) ? static_cast<char>(rng.below(256))
                                          : "\\%_\"=#.:/\x5C\x81\x95\x82\x9F\xE0\x7F\r\n\t 0 9"[rng.below(22)]);
            break;
        case 2:
        case 3:   // insert a token
            if (!g.tokens.empty())
                s.insert(at, rng.pick(g.tokens));
            break;
        case 4:   // delete a range
            if (!s.empty())
                s.erase(at, 1 + rng.below(8));
            break;
        case 5:   // duplicate a chunk
            if (!s.empty()) {
                const size_t from = rng.below(static_cast<unsigned>(s.size()));
                s.insert(at, s.substr(from, 1 + rng.below(16)));
            }
            break;
        case 6:   // splice with another input
        {
            const std::string &o = rng.pick(pool);
            s = s.substr(0, at) + o.substr(o.empty() ? 0 : rng.below(static_cast<unsigned>(o.size())));
            break;
        }
        case 7:   // truncate
            s.resize(at);
            break;
        default:  // a run of one byte, for lengths near the limits
            s.insert(at, 1 + rng.below(rng.chance(8) ? 600 : 40), static_cast<char>(rng.below(128)));
            break;
        }
    }
    if (s.size() > 16 * 1024)
        s.resize(16 * 1024);
    return s;
}

inline std::vector<std::string> corpus(const char *target)
{
    std::vector<std::string> out;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(LW_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / target;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const auto &f : files) {
        std::ifstream in(f, std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return out;
}

// Replays the target's corpus, then runs the generated inputs. Stops at the first input
// that fails a check and reports it; prints how many inputs ran.
inline void run(const char *target, const Grammar &g, unsigned long default_count,
                const std::function<void(const std::string &)> &check)
{
    static const bool filter_set = (::SetUnhandledExceptionFilter(report_crash), true);
    (void)filter_set;
    const unsigned long count = env_number("LW_FUZZ_ITERATIONS", default_count);
    const uint64_t seed = env_number("LW_FUZZ_SEED", 1);
    Rng rng(seed * 0x100000001B3ull ^ std::hash<std::string>{}(target));

    std::vector<std::string> pool = g.seeds;
    const std::vector<std::string> kept = corpus(target);
    pool.insert(pool.end(), kept.begin(), kept.end());

    LARGE_INTEGER freq, t0, t1;
    ::QueryPerformanceFrequency(&freq);
    ::QueryPerformanceCounter(&t0);
    unsigned long ran = 0;
    auto one = [&](const std::string &input) {
        current().target = target;
        current().input = input;
        current().index = ran;
        check(input);
        ++ran;
        if (testing::Test::HasFailure()) {
            save_failure(target, input);
            ADD_FAILURE() << "fuzz target " << target << " failed on input " << ran << ": " << hex(input)
                          << " (saved as fuzz-" << target << "-failure.bin)";
            return false;
        }
        return true;
    };
    for (const std::string &s : pool)
        if (!one(s))
            return;
    for (unsigned long i = 0; i < count; ++i)
        if (!one(mutate(rng, g, pool)))
            return;
    ::QueryPerformanceCounter(&t1);
    // The generated count and the seed as the run took them from the environment.
    std::printf("fuzz: %s ran %lu inputs (%lu from seeds and corpus, %lu generated with seed "
                "%llu) in %.0f ms, code page %u\n",
                target, ran, static_cast<unsigned long>(pool.size()),
                ran - static_cast<unsigned long>(pool.size()), static_cast<unsigned long long>(seed),
                1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart),
                ::GetACP());
}

} // namespace fuzz
