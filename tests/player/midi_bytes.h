// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Builds small Standard MIDI Files byte by byte, so that each test shows exactly which bytes
// it feeds to the reader or the player.

#include <QFile>
#include <QMetaType>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vorlen::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes bigEndian(std::uint32_t value, int count)
{
    Bytes out;
    for (int i = count - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}

inline Bytes text(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

inline Bytes vlq(std::uint32_t value)
{
    Bytes out{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

inline Bytes chunk(std::string_view type, const Bytes& data)
{
    return join({text(type), bigEndian(static_cast<std::uint32_t>(data.size()), 4), data});
}

inline Bytes header(std::uint16_t format, std::uint16_t tracks, std::uint16_t division)
{
    return chunk("MThd",
                 join({bigEndian(format, 2), bigEndian(tracks, 2), bigEndian(division, 2)}));
}

inline Bytes track(const Bytes& events)
{
    return chunk("MTrk", events);
}

inline Bytes endOfTrack(std::uint32_t delta = 0)
{
    return join({vlq(delta), {0xFF, 0x2F, 0x00}});
}

inline Bytes setTempo(std::uint32_t delta, std::uint32_t microsPerQuarter)
{
    return join({vlq(delta), {0xFF, 0x51, 0x03}, bigEndian(microsPerQuarter, 3)});
}

// A tune of 2.25 s (96 ticks a quarter, 384 ticks): 192 ticks at the default 500000 us a
// quarter (1 s), 96 ticks at 250000 (0.25 s), 96 ticks at 1000000 (1 s). The conductor track
// holds the first change, the note track the second, so the tempo map must merge tracks. The
// notes use running status and end with a velocity of 0; the file ends with two zero bytes,
// as the game's tune file does.
inline Bytes twoTempoTune()
{
    const Bytes notes = {
        0x00, 0xC0, 0x00,                         // piano
        0x00, 0x90, 0x3C, 0x60, 0x60, 0x3C, 0x00, // C, then running status from here on
        0x00, 0x40, 0x60, 0x60, 0x40, 0x00,       // E, to tick 192
        0x00, 0x43, 0x60, 0x60, 0x43, 0x00,       // G, to tick 288
        0x00, 0x48, 0x60,                         // C, held to the end
    };
    const Bytes lastChange = setTempo(0, 1000000);
    return join({header(1, 2, 96),
                 track(join({setTempo(0, 500000), setTempo(192, 250000), endOfTrack(192)})),
                 track(join({notes, lastChange, {0x60, 0x90, 0x48, 0x00}, endOfTrack(0)})),
                 {0x00, 0x00}});
}

inline constexpr double kTwoTempoTuneSeconds = 2.25;

// Writes bytes to the file at path, whole; false when it cannot.
inline bool writeBytes(const QString& path, const Bytes& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) ==
               qint64(bytes.size());
}

// A piano striking middle C every half second, `count` times (96 ticks a quarter at the
// default 500000 us a quarter): sound all through, however late a listener starts.
inline Bytes repeatedNoteTune(int count)
{
    Bytes notes = {0x00, 0xC0, 0x00}; // piano
    for (int i = 0; i < count; ++i)
        notes.insert(notes.end(), {0x00, 0x90, 0x3C, 0x60, 0x60, 0x80, 0x3C, 0x40});
    return join({header(0, 1, 96), track(join({notes, endOfTrack(0)}))});
}

} // namespace vorlen::test

Q_DECLARE_METATYPE(vorlen::test::Bytes)
