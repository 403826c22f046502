// Fails one file-system call at a time: while a lwinject::Fault is alive, the test program's
// import table sends a table of kernel32 and msvcrt functions to counting wrappers, and the
// k-th call among them fails as the real call fails on a full disk, a refused open or a lost
// network drive. The library's objects are linked into the program and call through its
// import table, so every call they make is seen; the DLL itself is not touched.
#pragma once

#include <string>
#include <vector>

namespace lwinject {

class Fault {
public:
    // Patches the table in. The fail_at-th call counted from here fails; 0 only counts.
    explicit Fault(long fail_at);
    ~Fault();               // restores the import table: later calls are the system's
    Fault(const Fault &) = delete;
    Fault &operator=(const Fault &) = delete;

    long calls() const;             // calls counted so far
    bool fired() const;             // whether the fail_at-th call was reached
    std::string failed_call() const;                // "CopyFileA(C:\\...\\a.txt)"; "" if none
    const std::vector<std::string> &log() const;    // every counted call, in order
};

// The functions of the table the program does not import (not patched, so not counted):
// a function the library starts to import later is picked up without a change here.
std::vector<std::string> unpatched();

} // namespace lwinject
