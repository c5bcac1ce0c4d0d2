// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tune file on disk, as bytes: its name, where the finale finds it, the careful writer and
// reader, and the program's folder. Nothing here knows the game; the game's own tune-file step
// decodes the chunk table into its buffer and hands the bytes to this writer.
//
// A new file is written whole or not at all (a temporary file renamed into place), so a crash or
// a full disk never leaves a truncated tune behind that an existence check would then keep for
// good. When the program's directory cannot be written (an installation shared by all users),
// the tune goes to the user's own data folder instead and is played from there. What stands at
// the tune's name is looked at and written as tune/safe_file.h does it.

#include "tune/safe_file.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorlen {

inline const QString TuneFileName = QStringLiteral("Congratulation.mid");

// What stands at path, as lookAt tells it, for a path in the local encoding.
Entry lookAtTune(const QString& path);

// True when a regular file, or a link to one, stands at path.
bool holdsTune(const QString& path);

// Writes bytes as the tune file in directory (which ends in a separator), whole or not at all.
// With Existing::Keep nothing that stands at the name is ever replaced. Returns false when the
// file could not be written; nothing is left behind then.
bool writeTuneBytes(const QString& directory, std::span<const std::uint8_t> bytes,
                    Existing existing = Existing::Keep);

// The bytes of the tune file at path when it is a regular file (or a link to one) no longer
// than a tune; nothing otherwise. Never opens anything else, so a FIFO cannot block.
std::optional<std::vector<std::uint8_t>> readTuneBytes(const QString& path);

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
