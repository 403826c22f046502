// os_setlocale rebuilds every table of the character state; the runtime's setlocale alone
// for comparison.
#include "bench.h"

#include "os/core/os_layer.h"

#include <clocale>

LW_BENCH("os_setlocale (all tables rebuilt)")
{
    lwbench::row("os_setlocale(LC_ALL, \"\")", [] { lwbench::keep(os_setlocale(LC_ALL, "")); },
                 "setlocale", [] { lwbench::keep(std::setlocale(LC_ALL, "")); }, 3);
}
