// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/midi_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace vorlen {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Meta event types whose length the format fixes; a player that meets another length stops.
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
// Standard MIDI file meta event types, each checked against its fixed length in metaLengthFits.
constexpr std::uint8_t kMetaSetTempo = 0x51;
constexpr std::uint8_t kMetaSmpteOffset = 0x54;
constexpr std::uint8_t kMetaTimeSignature = 0x58;
constexpr std::uint8_t kMetaKeySignature = 0x59;

// F0 starts a system exclusive message, F7 an escape whose bytes pass through as they are, and FF
// a meta event; each is followed by a variable-length byte count.
constexpr std::uint8_t kSysex = 0xF0;
constexpr std::uint8_t kSysexEscape = 0xF7;
constexpr std::uint8_t kMeta = 0xFF;

// Callers make sure that pos + count stays inside bytes, and count is at most 4. For example, the
// bytes 00 00 01 E0 read as 480.
std::uint32_t readBigEndian(Bytes bytes, std::size_t pos, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[pos + i];
    return value;
}

// A variable-length number: at most 4 bytes of 7 bits, the top bit set on all but the last.
bool readVariableLength(Bytes bytes, std::size_t& pos, std::uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= bytes.size())
            return false;
        const std::uint8_t byte = bytes[pos++];
        value = (value << 7) | (byte & 0x7Fu);
        if ((byte & 0x80u) == 0)
            return true;
    }
    // A fourth byte with its top bit still set would need a fifth byte, which the format does not
    // allow.
    return false;
}

// Meta types not listed here may have any length.
bool metaLengthFits(std::uint8_t type, std::uint32_t length)
{
    switch (type) {
    case kMetaEndOfTrack:
        return length == 0;
    case kMetaSetTempo:
        return length == 3;
    case kMetaSmpteOffset:
        return length == 5;
    case kMetaTimeSignature:
        return length == 4;
    case kMetaKeySignature:
        return length == 2;
    default:
        return true;
    }
}

// endTick is the absolute tick of the track's last event, its End of Track. escapeEvents counts
// the F7 events in the track.
struct TrackResult
{
    std::uint64_t endTick = 0;
    std::size_t escapeEvents = 0;
};

constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kBankSelectMsb = 0;
constexpr std::uint8_t kBankSelectLsb = 32;
// The low nibble of a channel status byte selects one of these 16 channels.
constexpr int kChannels = 16;

// Whether a system exclusive message's data (after F0 and its length) is a reset of the whole
// synthesizer, as General MIDI, GS and XG define them.
bool isSystemReset(Bytes message)
{
    // This compares a prefix of the message against the pattern, so longer messages still match. A
    // message shorter than the pattern never matches.
    const auto is = [&message](std::initializer_list<int> pattern) {
        if (message.size() < pattern.size())
            return false;
        std::size_t i = 0;
        for (int byte : pattern) {
            if (byte >= 0 && message[i] != byte)
                return false;
            ++i;
        }
        return true;
    };
    // -1: any device number
    return is({0x7E, -1, 0x09, 0x01}) || is({0x7E, -1, 0x09, 0x02}) || is({0x7E, -1, 0x09, 0x03}) ||
           is({0x41, -1, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00}) ||
           is({0x43, -1, 0x4C, 0x00, 0x00, 0x7E, 0x00});
}

// Notes down a channel message that has a say in the channel's instrument.
void noteVoiceEvent(std::uint8_t status, Bytes message, std::uint64_t tick, std::uint16_t track,
                    std::array<bool, kChannels>& noted, std::vector<VoiceEvent>& events)
{
    using Kind = VoiceEvent::Kind;
    // For a program change, message[0] is the program. For a control change it is the controller
    // and message[1] its value. For a note on it is the note and message[1] the velocity; a
    // velocity of 0 acts as a note off and is skipped.
    const std::uint8_t kind = status & 0xF0;
    const auto channel = static_cast<std::uint8_t>(status & 0x0F);
    if (kind == kProgramChange) {
        events.push_back({tick, track, channel, Kind::Program, message[0]});
    } else if (kind == kControlChange &&
               (message[0] == kBankSelectMsb || message[0] == kBankSelectLsb)) {
        events.push_back({tick, track, channel,
                          message[0] == kBankSelectMsb ? Kind::BankMsb : Kind::BankLsb,
                          message[1]});
    } else if (kind == kNoteOn && message[1] > 0 && !noted[channel]) {
        // noted belongs to one track, so each track can give a channel its own FirstNote event.
        noted[channel] = true; // only the first: later notes need no instrument of their own
        events.push_back({tick, track, channel, Kind::FirstNote, message[0]});
    }
}

// Reads one track's event data, appending its tempo changes and the events that choose its
// channels' instruments.
std::optional<TrackResult> readTrack(Bytes data, std::size_t dataOffset, std::uint16_t track,
                                     std::vector<TempoChange>& tempos,
                                     std::vector<VoiceEvent>& voices,
                                     std::vector<ResetEvent>& resets)
{
    // dataOffset is where data starts in the whole file, so reset positions are file offsets. Any
    // malformed event rejects the whole track.
    TrackResult result;
    std::array<bool, kChannels> noted{};
    std::size_t pos = 0;
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0; // 0: none
    bool ended = false;

    while (pos < data.size()) {
        if (ended)
            return std::nullopt; // End of Track must be the last event of its chunk

        std::uint32_t delta = 0;
        // A delta with no status byte after it means the track is cut short.
        if (!readVariableLength(data, pos, delta) || pos >= data.size())
            return std::nullopt;
        tick += delta;

        std::uint8_t status = data[pos];
        // Running status: in 90 3C 40 00 3E 40, the second event reuses 90, and 3E is its first
        // data byte, so pos is not advanced past it.
        if (status < 0x80) {
            if (runningStatus == 0)
                return std::nullopt;
            status = runningStatus; // the byte is the first data byte
        } else {
            ++pos;
        }

        if (status < 0xF0) {
            runningStatus = status;
            const std::uint8_t kind = status & 0xF0;
            // Program change (C0) and channel pressure (D0) carry one data byte; the other channel
            // messages carry two.
            const std::size_t dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            const std::size_t first = pos;
            for (std::size_t i = 0; i < dataBytes; ++i, ++pos) {
                // Data bytes must be below 0x80; a status byte here means the message was cut
                // short.
                if (pos >= data.size() || data[pos] >= 0x80)
                    return std::nullopt;
            }
            noteVoiceEvent(status, data.subspan(first, dataBytes), tick, track, noted, voices);
            continue;
        }

        runningStatus = 0; // sysex and meta events cancel running status
        if (status == kSysex || status == kSysexEscape) {
            std::uint32_t length = 0;
            // Writing the check as length > size - pos avoids overflow, since pos never exceeds
            // size after readVariableLength.
            if (!readVariableLength(data, pos, length) || length > data.size() - pos)
                return std::nullopt;
            // Only F0 messages are checked for a reset; the span passed holds the data after the
            // length.
            if (status == kSysex && isSystemReset(data.subspan(pos, length)))
                resets.push_back({tick, track, dataOffset + pos});
            pos += length;
            if (status == kSysexEscape)
                ++result.escapeEvents;
            continue;
        }
        if (status != kMeta)
            return std::nullopt; // system common and real-time messages have no place in a file

        // A meta event needs at least its type byte.
        if (pos >= data.size())
            return std::nullopt;
        const std::uint8_t type = data[pos++];
        std::uint32_t length = 0;
        if (type >= 0x80 || !readVariableLength(data, pos, length) || length > data.size() - pos ||
            !metaLengthFits(type, length))
            return std::nullopt;

        if (type == kMetaSetTempo) {
            // Three bytes give microseconds per quarter note; 07 A1 20 is 500000.
            const std::uint32_t micros = readBigEndian(data, pos, 3);
            if (micros == 0)
                return std::nullopt; // a zero tempo would make every tick instant
            tempos.push_back({tick, micros});
        } else if (type == kMetaEndOfTrack) {
            // Later bytes are allowed only if none remain; the check at the top of the loop
            // rejects any event after this one.
            ended = true;
        }
        pos += length;
    }

    // A chunk that runs out without an End of Track is rejected.
    if (!ended)
        return std::nullopt;
    result.endTick = tick;
    return result;
}

// A chunk that is not MTrk is skipped only when all four of its type bytes are printable ASCII.
bool isPrintableChunkType(Bytes type)
{
    return std::all_of(type.begin(), type.end(),
                       [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; });
}

// The caller must have four readable bytes at pos; parseMidiFile's size checks and the 4-byte type
// span ensure this.
bool hasType(Bytes bytes, std::size_t pos, const char (&type)[5])
{
    for (std::size_t i = 0; i < 4; ++i) {
        if (bytes[pos + i] != static_cast<std::uint8_t>(type[i]))
            return false;
    }
    return true;
}

} // namespace

// A zero division becomes 1 so that secondsAt never divides by zero. The sort is stable, so
// changes at the same tick keep the order in which they were appended.
TempoMap::TempoMap(std::uint16_t ticksPerQuarter, std::vector<TempoChange> changes)
    : m_ticksPerQuarter(ticksPerQuarter == 0 ? 1 : ticksPerQuarter), m_changes(std::move(changes))
{
    std::stable_sort(m_changes.begin(), m_changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
}

// Seconds are summed segment by segment. For example, at 480 ticks per quarter with a change at
// tick 0 to 500000 and one at tick 960 to 250000, tick 1440 gives 960*0.5/480 = 1.0 plus
// 480*0.25/480 = 0.25, so 1.25 s. When several changes share a tick, the last one in order is the
// one that applies.
double TempoMap::secondsAt(std::uint64_t tick) const
{
    const double ticksPerQuarter = m_ticksPerQuarter;
    double seconds = 0.0;
    std::uint64_t from = 0;
    std::uint32_t micros = kDefaultMicrosPerQuarter;
    for (const TempoChange& change : m_changes) {
        // A change at or after the tick asked for has no effect on the time to reach that tick.
        if (change.tick >= tick)
            break;
        seconds += static_cast<double>(change.tick - from) * micros * 1e-6 / ticksPerQuarter;
        from = change.tick;
        micros = change.microsPerQuarter;
    }
    return seconds + static_cast<double>(tick - from) * micros * 1e-6 / ticksPerQuarter;
}

std::optional<MidiFile> parseMidiFile(Bytes bytes)
{
    // 14 bytes is the smallest size that holds the 8-byte chunk header and the three 2-byte header
    // fields.
    if (bytes.size() < 14 || !hasType(bytes, 0, "MThd"))
        return std::nullopt;

    MidiFile file;
    file.headerLength = readBigEndian(bytes, 4, 4);
    // Header bytes beyond the first 6 are skipped, because track reading starts at 8 +
    // headerLength.
    if (file.headerLength < 6 || file.headerLength > bytes.size() - 8)
        return std::nullopt;
    file.format = static_cast<std::uint16_t>(readBigEndian(bytes, 8, 2));
    file.trackCount = static_cast<std::uint16_t>(readBigEndian(bytes, 10, 2));
    const auto division = static_cast<std::uint16_t>(readBigEndian(bytes, 12, 2));
    if (file.format > 2 || file.trackCount == 0 || (file.format == 0 && file.trackCount != 1))
        return std::nullopt;
    // A zero division, or one with the top bit set (SMPTE time), is rejected; only ticks per
    // quarter note are accepted.
    if (division == 0 || (division & 0x8000u) != 0)
        return std::nullopt;

    std::vector<TempoChange> tempos;
    std::size_t pos = 8 + std::size_t{file.headerLength};
    // track advances only on MTrk chunks, so skipped chunks do not count toward trackCount. Any
    // bytes after the last track are ignored.
    for (std::uint16_t track = 0; track < file.trackCount;) {
        // Fewer than 8 bytes left means a declared track is missing.
        if (bytes.size() - pos < 8)
            return std::nullopt;
        const Bytes type = bytes.subspan(pos, 4);
        const std::uint32_t length = readBigEndian(bytes, pos + 4, 4);
        pos += 8;
        if (length > bytes.size() - pos)
            return std::nullopt;
        const Bytes data = bytes.subspan(pos, length);
        pos += length;

        if (!hasType(type, 0, "MTrk")) {
            if (!isPrintableChunkType(type))
                return std::nullopt;
            continue;
        }
        const std::optional<TrackResult> result =
            readTrack(data, pos - length, track, tempos, file.voiceEvents, file.resets);
        if (!result)
            return std::nullopt;
        file.lastTick = std::max(file.lastTick, result->endTick);
        file.escapeEventCount += result->escapeEvents;
        // The recorded chunk includes its 8-byte header: start offset and length + 8.
        file.trackChunks.push_back({pos - length - 8, std::size_t{length} + 8});
        ++track;
    }

    file.tempo = TempoMap(division, std::move(tempos));
    return file;
}

std::uint64_t MidiFile::firstNoteTick() const
{
    // UINT64_MAX stands for a file with no sounding note; no reset tick can reach it, so
    // voiceChoices then adds no resets.
    std::uint64_t first = UINT64_MAX;
    for (const VoiceEvent& event : voiceEvents)
        if (event.kind == VoiceEvent::Kind::FirstNote)
            first = std::min(first, event.tick);
    return first;
}

std::vector<VoiceChoice> voiceChoices(const MidiFile& file)
{
    using Kind = VoiceEvent::Kind;
    // Events are sorted by tick, then by track. The stable sort keeps file order within a track,
    // and because resets are appended last, a reset follows the same track's events at its tick.
    std::vector<VoiceEvent> events = file.voiceEvents;
    // A reset once notes have sounded: every channel back to its first instrument, which its
    // next note sounds with unless a program change comes first.
    const std::uint64_t firstNote = file.firstNoteTick();
    for (const ResetEvent& reset : file.resets)
        if (reset.tick >= firstNote)
            events.push_back({reset.tick, reset.track, 0, Kind::Reset, 0});
    std::stable_sort(events.begin(), events.end(), [](const VoiceEvent& a, const VoiceEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    // -1 means no bank select has been seen for the channel since the start or since the last
    // reset.
    std::array<std::int16_t, kChannels> msb;
    std::array<std::int16_t, kChannels> lsb;
    msb.fill(-1);
    lsb.fill(-1);
    std::array<bool, kChannels> chosen{}; // a program change or a note has come
    std::vector<VoiceChoice> choices;
    // add removes duplicates, so each distinct choice appears once, in the order it is first met.
    const auto add = [&choices](const VoiceChoice& choice) {
        if (std::find(choices.begin(), choices.end(), choice) == choices.end())
            choices.push_back(choice);
    };
    for (const VoiceEvent& event : events) {
        const std::uint8_t c = event.channel;
        switch (event.kind) {
        case Kind::BankMsb:
            msb[c] = event.value;
            break;
        case Kind::BankLsb:
            lsb[c] = event.value;
            break;
        case Kind::Program:
            chosen[c] = true;
            // A program change takes whatever bank selects the channel has seen so far.
            add({c, msb[c], lsb[c], event.value, false});
            break;
        // Banks go back to -1 on all 16 channels, each of which gets the default choice; chosen is
        // left set, since the reset has already added that default.
        case Kind::Reset:
            msb.fill(-1);
            lsb.fill(-1);
            for (std::uint8_t channel = 0; channel < kChannels; ++channel)
                add({channel, -1, -1, 0, true});
            break;
        case Kind::FirstNote:
            // A bank select alone changes no instrument: the channel's first one sounds.
            if (!chosen[c])
                add({c, -1, -1, 0, true});
            // For example, a note on channel 9 after only a bank select and no program change adds
            // the default choice (-1, -1, program 0).
            chosen[c] = true;
            break;
        }
    }
    return choices;
}

} // namespace vorlen
