// Threads started together on the layer's shared state.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace stress {

constexpr int kThreads = 8;

// Set for a child process that runs one case in a fresh process (lwtest::run_in_child).
constexpr const char *kChildVar = "LW_STRESS_CHILD";

// Starts fn(k) on kThreads threads at once and joins them.
template <class Fn>
void together(Fn fn)
{
    std::atomic<int> waiting{kThreads};
    std::vector<std::thread> threads;
    for (int k = 0; k < kThreads; ++k)
        threads.emplace_back([&, k] {
            --waiting;
            while (waiting.load() > 0)
                std::this_thread::yield();
            fn(k);
        });
    for (std::thread &t : threads)
        t.join();
}

} // namespace stress
