// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vorlen {

// The sanitizer build looks for leaks while the application and the windows are still held
// from main's stack, on both ways out: what it reports is memory that nothing points to any
// more. It looks once; the check it would make after the application is torn down is not made:
// by then Qt 6.8's desktop services have left a D-Bus call pending that the bus connection,
// which is never freed, still points into, none of it the game's. A leak found ends the
// program with the sanitizer's failure.
inline void lookForLeaks()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

} // namespace vorlen
