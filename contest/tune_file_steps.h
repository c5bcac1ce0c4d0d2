// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tune-file steps of the game: the chunk decoder that fills TuneBuffer, the writer, and the
// step that closes the game window's start-up by writing the tune file into the program's
// directory when it is missing there.
//
// A tune file that is present is never touched, whatever it holds. When the program's directory
// cannot be written, or something that is no file stands at the tune's name there, the tune is
// kept in the user's own data folder instead. There the copy is the game's own cache, kept equal
// to the tune the program carries. The bytes reach the disk only through the careful writer of
// tune/tune_file.h.

#include "contest/contest_state.h"
#include "tune/safe_file.h"

#include <QString>

#include <cstdint>

namespace vorlen {

// Decodes the hex digits of text into TuneBuffer from position (counted from 1) as decodeHex
// does, and leaves position just after the last byte written.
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

} // namespace vorlen
