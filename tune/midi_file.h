// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A strict reader of Standard MIDI Files and the tempo map that turns ticks into seconds.
//
// The media player reads the tune file with this before it hands the bytes to the synthesizer,
// because the synthesizer checks nothing up front and only fails later, silently, on its audio
// thread. A file this reader accepts is therefore one that plays to its end.
//
// What counts as a fault (the whole file is then refused):
// - a header that is not "MThd" with a length of at least 6, a format above 2, format 0 with
//   other than one track, no tracks, or a division of 0; SMPTE time division (top bit set) is
//   refused too, since the synthesizer cannot play it;
// - fewer "MTrk" chunks than the header announces, or a chunk that runs past the end of the
//   bytes; chunks of other types between the tracks are skipped as the format allows, but
//   their type must be four printable ASCII characters;
// - in a track: a variable-length number longer than 4 bytes, a data byte with no running
//   status (running status starts empty in each track and ends at a meta or sysex event), a
//   data byte of 0x80 or more in a channel message, an undefined status (0xF1-0xFE), a meta or
//   sysex length that runs past the chunk, a meta event whose length disagrees with its type
//   (End of Track 0, Set Tempo 3, SMPTE Offset 5, Time Signature 4, Key Signature 2), a Set
//   Tempo of 0, or a track that does not end exactly at its chunk end with End of Track.
// Bytes after the last announced track are allowed: the game's tune file ends with two zeros.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorlen {

// The tempo of a quarter note at the start of every file, until a Set Tempo says otherwise.
inline constexpr std::uint32_t kDefaultMicrosPerQuarter = 500000;

struct TempoChange
{
    std::uint64_t tick = 0;
    std::uint32_t microsPerQuarter = kDefaultMicrosPerQuarter;
};

// Division plus every Set Tempo of every track, by absolute tick.
class TempoMap
{
public:
    TempoMap() = default;
    // Changes at equal ticks keep their given order; the last of them rules from that tick on.
    TempoMap(std::uint16_t ticksPerQuarter, std::vector<TempoChange> changes);

    std::uint16_t ticksPerQuarter() const { return m_ticksPerQuarter; }
    const std::vector<TempoChange>& changes() const { return m_changes; }

    // Seconds from tick 0 to the given tick.
    double secondsAt(std::uint64_t tick) const;

private:
    std::uint16_t m_ticksPerQuarter = 1;
    std::vector<TempoChange> m_changes; // sorted by tick
};

// An event that decides which instrument a channel sounds with, as the file orders them: bank
// selects and program changes, and the first note of each channel in each track.
struct VoiceEvent
{
    enum class Kind : std::uint8_t
    {
        BankMsb,
        BankLsb,
        Program,
        FirstNote,
        Reset
    };
    std::uint64_t tick = 0;
    std::uint16_t track = 0;
    std::uint8_t channel = 0;
    Kind kind = Kind::Program;
    std::uint8_t value = 0;
};

// An instrument a tune selects on a channel: a program change with the bank selected on that
// channel then (-1: the tune has selected none there, and the channel's own first bank holds),
// or (initial) the channel's first instrument, which sounds when a note comes before any
// program change.
struct VoiceChoice
{
    std::uint8_t channel = 0;
    std::int16_t bankMsb = -1;
    std::int16_t bankLsb = -1;
    std::uint8_t program = 0;
    bool initial = false;

    bool operator==(const VoiceChoice&) const = default;
};

// A system exclusive message that resets the whole synthesizer (GM System On or Off, GM2 On,
// GS Reset, XG System On): every channel back to its first instrument.
struct ResetEvent
{
    std::uint64_t tick = 0;
    std::uint16_t track = 0;
    // Where the message's first data byte (its manufacturer) lies in the file.
    std::size_t offset = 0;
};

struct MidiFile
{
    std::uint16_t format = 0;
    std::uint16_t trackCount = 0;
    std::uint32_t headerLength = 6;
    // Where each track chunk lies in the bytes, its 8-byte head included, in file order.
    struct Chunk
    {
        std::size_t offset = 0;
        std::size_t size = 0;
    };
    std::vector<Chunk> trackChunks;
    // Number of F7 (escaped sysex) events; legal in the format, but not every player takes them.
    std::size_t escapeEventCount = 0;
    TempoMap tempo;
    // The latest event tick over all tracks, End of Track included.
    std::uint64_t lastTick = 0;
    // In file order, track by track.
    std::vector<VoiceEvent> voiceEvents;
    std::vector<ResetEvent> resets;

    // The tick of the earliest note, over all tracks; past the end when there is none.
    std::uint64_t firstNoteTick() const;

    double durationSeconds() const { return tempo.secondsAt(lastTick); }
};

// The whole file checked; empty on any fault. Never throws, whatever the bytes.
std::optional<MidiFile> parseMidiFile(std::span<const std::uint8_t> bytes);

// Every instrument the tune selects while it plays, in playing order (by tick, then track), each
// once: what a synthesizer has to have ready before the first note so that none is fetched
// while the tune sounds. A reset before the first note selects nothing here (a fresh
// synthesizer is in that state already, and the player leaves such resets out); a later one
// selects every channel's first instrument.
std::vector<VoiceChoice> voiceChoices(const MidiFile& file);

} // namespace vorlen
