// service_soak [cycles] [--start]: installs and removes the launch service of a temporary
// installation cycles times (200 by default) in one process, then checks that the process's
// heap, its handles and the service manager's list are back where they started. Without
// --start the service is installed for demand start and not started, which keeps a cycle
// short; with it every cycle starts the agent and stops it again on removal.
// Exit code 0 when everything came back, 1 otherwise, 2 for a wrong command line.
#include "os/core/handle.h"
#include "os/core/win32.h"
#include "service/launch_service.h"
#include "lwservice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

// Bytes in use in every heap of the process (the runtime's included).
size_t heap_bytes()
{
    HANDLE heaps[64];
    const DWORD n = ::GetProcessHeaps(64, heaps);
    size_t used = 0;
    for (DWORD i = 0; i < n && i < 64; ++i) {
        if (!::HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY e{};
        while (::HeapWalk(heaps[i], &e))
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                used += e.cbData;
        ::HeapUnlock(heaps[i]);
    }
    return used;
}

// Open handles, found by probing handle values (Wine's GetProcessHandleCount reports 0).
DWORD handle_count()
{
    DWORD n = 0;
    for (uintptr_t v = 4; v < 0x10000; v += 4) {
        DWORD flags = 0;
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(v), &flags))
            ++n;
    }
    return n;
}

std::set<std::string> services()
{
    std::set<std::string> names;
    osl::ServiceHandle m{::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE)};
    DWORD needed = 0, count = 0, resume = 0;
    ::EnumServicesStatusA(m.get(), SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed, &count, &resume);
    std::string buf(needed + 1, '\0');
    resume = 0;
    auto *list = reinterpret_cast<ENUM_SERVICE_STATUSA *>(&buf[0]);
    if (m && ::EnumServicesStatusA(m.get(), SERVICE_WIN32, SERVICE_STATE_ALL, list, needed, &needed,
                                   &count, &resume))
        for (DWORD i = 0; i < count; ++i)
            names.insert(list[i].lpServiceName);
    return names;
}

bool cycle(const lwtest::InstallTree &tree, const std::string &service, int flags)
{
    char qualified[512] = "";
    if (InstallLaunchServiceEx(tree.bin().c_str(), nullptr, nullptr, qualified, 0, flags) != 0) {
        std::fprintf(stderr, "install failed\n");
        return false;
    }
    // A removal while the agent is still starting cannot stop it (the manager refuses the
    // control and the agent has no stop event yet): the service would stay, marked for
    // deletion, until the agent ends. An installer removes a running service.
    if (flags == 0 && !lwtest::wait_for_state(service, SERVICE_RUNNING)) {
        std::fprintf(stderr, "service %s did not start\n", service.c_str());
        return false;
    }
    if (RemoveLaunchServiceEx(tree.bin().c_str()) != 0) {
        std::fprintf(stderr, "remove failed\n");
        return false;
    }
    // A started agent may take a moment to stop; the manager lists it until it has.
    if (!lwtest::wait_until_gone(service, 60000)) {
        std::fprintf(stderr, "service %s still listed after removal, state %lu\n", service.c_str(),
                     static_cast<unsigned long>(lwtest::service_state(service)));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int cycles = 200;
    int flags = 1;                  // demand start, not started
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--start") == 0)
            flags = 0;
        else
            cycles = std::atoi(argv[i]);
    }
    if (cycles <= 0) {
        std::fprintf(stderr, "usage: service_soak [cycles] [--start] (cycles a positive number)\n");
        return 2;
    }
    const std::string prefix = "LwSoak";
    lwtest::sweep(prefix);
    const std::string product = lwtest::unique_product(prefix.c_str());
    const std::string service = product + "Agent";
    lwtest::InstallTree tree("soak-" + product);
    tree.configure("ProductName=" + product + "\r\nNoPostfix=0\r\n");

    // Output first: the runtime allocates its stdout buffer on the first line.
    std::printf("soak: service %s, warming up\n", service.c_str());
    std::fflush(stdout);
    // A few cycles first: lazy state of the system DLLs and the runtime is not a leak.
    for (int i = 0; i < 3; ++i)
        if (!cycle(tree, service, flags))
            return 1;
    // The list first: asking the service manager for it allocates on first use.
    const std::set<std::string> list0 = services();
    const DWORD handles0 = handle_count();
    const size_t heap0 = heap_bytes();
    std::printf("soak: %d cycles, start: heap %lu bytes, %lu handles, %lu services\n", cycles,
                static_cast<unsigned long>(heap0), static_cast<unsigned long>(handles0),
                static_cast<unsigned long>(list0.size()));

    const DWORD t0 = ::GetTickCount();
    for (int i = 1; i <= cycles; ++i) {
        if (!cycle(tree, service, flags)) {
            std::fprintf(stderr, "soak: cycle %d failed\n", i);
            return 1;
        }
        if (i % 20 == 0 || i == cycles)
            std::printf("soak: cycle %d: heap %lu bytes, %lu handles (%lu ms)\n", i,
                        static_cast<unsigned long>(heap_bytes()),
                        static_cast<unsigned long>(handle_count()),
                        static_cast<unsigned long>(::GetTickCount() - t0));
    }

    const bool list_ok = services() == list0;
    const DWORD handles1 = handle_count();
    const size_t heap1 = heap_bytes();
    // The heap may move by a little (the runtime's buffers, the system's caches); a leak of
    // even a few bytes per cycle shows as growth proportional to the cycles.
    const long heap_growth = static_cast<long>(heap1) - static_cast<long>(heap0);
    const bool heap_ok = heap_growth < 16 * 1024;
    const bool handles_ok = handles1 <= handles0;
    std::printf("soak: end: heap %lu bytes (%+ld), %lu handles (%+ld), services %s\n",
                static_cast<unsigned long>(heap1), heap_growth, static_cast<unsigned long>(handles1),
                static_cast<long>(handles1) - static_cast<long>(handles0),
                list_ok ? "unchanged" : "CHANGED");
    if (!heap_ok || !handles_ok || !list_ok) {
        std::printf("soak: FAILED\n");
        return 1;
    }
    std::printf("soak: passed\n");
    return 0;
}
