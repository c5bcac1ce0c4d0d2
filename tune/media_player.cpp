// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/media_player.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorlen {

void keepOneHeap()
{
#if defined(__GLIBC__)
    // Outside glibc this does nothing; with glibc, mallopt limits malloc to one arena.
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace vorlen
