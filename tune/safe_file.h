// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Careful access to the tune file's name in a folder that others can write: nothing that is
// not a regular file is ever opened, and nothing is ever written through a link.
//
// A plain "does the file exist" cannot tell a tune from a folder, a FIFO (opening it blocks
// until someone writes), a device node, or a link: a dangling link looks missing, so writing
// the tune would create its target, and a replacing write renames over whatever a link points
// at. So the entry itself is looked at first (lstat), a file is opened for reading only when it
// is regular, and the opened file is checked again (fstat) in case the entry was swapped.
// Plain C++ and POSIX, so that the build-time tune writer needs nothing else.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlen {

enum class Entry
{
    Missing,    // nothing stands at the name
    File,       // a regular file
    LinkToFile, // a link that leads to a regular file: it counts as that file, read only
    Other,      // a folder, FIFO, socket, device, a dangling link or a link to any of those
};

// What stands at path, without following a link at the last step unless to see where it leads.
// An entry that cannot be looked at (no permission) counts as Other.
Entry lookAt(const std::string& path);

// The bytes of the regular file at path (a link to one counts as that file), or nothing when
// the entry is not a regular file, cannot be read, or holds more than maxBytes. Never opens
// anything else, so a FIFO at path cannot block the caller.
std::optional<std::vector<std::uint8_t>> readRegularFile(const std::string& path,
                                                         std::size_t maxBytes);

enum class Existing
{
    Keep,    // fail if anything at all stands at the name by the time the file is put in place
    Replace, // replace a regular file there; the caller has looked at the entry beforehand
};

// Writes bytes as the file name in directory (which ends in a separator): whole or not at all,
// through a new temporary file in the same folder that is then renamed into place. A rename
// replaces the entry itself, never what a link points at. Returns false, leaving nothing
// behind, when any step fails.
bool writeFileAtomically(const std::string& directory, const std::string& name,
                         const std::uint8_t* bytes, std::size_t size, Existing existing);

} // namespace vorlen
