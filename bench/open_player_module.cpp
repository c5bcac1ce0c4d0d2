// SPDX-License-Identifier: GPL-3.0-or-later
// What a finale would wait for if it found the player module not yet opened: a fresh process
// that links no sound library opens the module as the program does and prints the
// milliseconds it took. Run by the sound bench.

#include "tune/player_module.h"

#include <chrono>
#include <cstdio>

int main()
{
    const auto start = std::chrono::steady_clock::now();
    vorlen::PlayerModule module(VORLEN_BENCH_PLAYER_MODULE);
    module.prepare();
    const bool open = module.isOpen();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!open)
        return 1;
    std::printf("%.3f\n", took.count());
    return 0;
}
