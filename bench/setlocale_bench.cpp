#include "bench.h"
#include "os/core/os_layer.h"
#include <clocale>
LW_BENCH("os_setlocale (all tables rebuilt)")
{
    lwbench::row("os_setlocale(LC_ALL, \"\")", lwbench::best_us([] { lwbench::keep(os_setlocale(LC_ALL, "")); }, 3, 3),
                 "setlocale", lwbench::best_us([] { lwbench::keep(setlocale(LC_ALL, "")); }, 3, 3));
}
