#pragma once

// The tune file: the finale tune written from the program's own chunk table into the
// program's directory when it is missing there.
//
// A tune file that is present is never touched, whatever it holds. A new file is written whole
// or not at all (a temporary file renamed into place), so a crash or a full disk never leaves a
// truncated tune behind that the existence check would then keep for good. When the program's
// directory cannot be written (an installation shared by all users), the tune goes to the
// user's own data folder instead and is played from there. There the copy is the game's own
// cache, kept equal to the tune the program carries.
//
// Nothing is ever written through a link or onto anything but a regular file: whatever else
// stands at the tune's name (a folder, a FIFO, a device, a dangling link, a link to anything but
// a regular file) is left exactly as it is, and that folder counts as taken. A link to a regular
// file counts as that file: it is read, never written.

#include "contest/contest_state.h"
#include "tune/safe_file.h"

#include <QString>

#include <cstdint>

namespace vorlen {

inline const QString TuneFileName = QStringLiteral("Congratulation.mid");

// -1 when an ordinary file (not a folder, not hidden) is found at the path; 0 otherwise, and
// for the empty path without looking. A link counts as found only when it leads to a regular
// file; anything else at the path is no file.
Flag FileExists(const QString& path);

// Decodes the hex digits of text, two per byte (a last odd digit alone), into TuneBuffer from
// position (counted from 1), and leaves position just after the last byte written.
void PutHexBytes(ContestState& state, std::int16_t& position, const QString& text);

// Decodes the whole chunk table into TuneBuffer.
void DecodeTune(ContestState& state);

// Decodes the whole chunk table into TuneBuffer and writes it as the tune file in directory
// (which ends in a separator), whole or not at all. With Existing::Keep nothing that stands at
// the name is ever replaced. Returns false when the file could not be written; nothing is left
// behind then.
bool WriteTuneFile(ContestState& state, const QString& directory,
                   Existing existing = Existing::Keep);

// The tune-file step of the game window's start-up.
void provideTuneFile(ContestState& state);

// Where the finale finds the tune: in the program's directory, or else in the user's data
// folder when start-up had to put it there.
QString tuneFilePath(const QString& appDir);

// The user's own folder for the tune, ending in a separator.
QString userTuneDirectory();

// The program's folder (AppDir) for a program in executableDir: the installed data folder
// beside it (<bin>/../share/vorlen/ in the usual layout) when that folder is there, else
// executableDir itself, as when the game runs from where it was built.
QString programFolder(const QString& executableDir);

} // namespace vorlen
