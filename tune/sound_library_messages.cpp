// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/sound_library_messages.h"

#include <fluidsynth.h>

#include <dlfcn.h>

#include <mutex>

namespace vorlen {

namespace {

void discardAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// How PulseAudio's client library is told where its messages go: the target kinds start with
// the console, then the system log, in every version of the library.
struct PulseLogTarget
{
    int type;
    char* file;
};
constexpr int kPulseLogToSystemLog = 1;

} // namespace

// The game prints nothing: FluidSynth logs to the console by default, ALSA reports a missing
// sound card there too, and PulseAudio's client library complains there about a cookie it
// cannot find when the home folder is unusable. FluidSynth's messages are dropped; PulseAudio's
// go to the system log, where a desktop program's diagnostics belong. ALSA and PulseAudio's
// log are reached through the libraries already loaded, so their setters are looked up at run
// time instead of linking private libraries ourselves. The look-up finds them from the player
// module too: it searches the scope of the object that asks, and the libraries the module
// brought are in the module's scope though the program opened it apart from its own.
void silenceSoundLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);

        using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);
        if (void* symbol = dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))
            reinterpret_cast<SetAlsaErrorHandler>(symbol)(&discardAlsaMessage);

        using SetPulseLogTarget = int (*)(PulseLogTarget*);
        if (void* symbol = dlsym(RTLD_DEFAULT, "pa_log_set_target")) {
            PulseLogTarget systemLog{kPulseLogToSystemLog, nullptr};
            reinterpret_cast<SetPulseLogTarget>(symbol)(&systemLog);
        }
    });
}

} // namespace vorlen
