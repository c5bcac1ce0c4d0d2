// SPDX-License-Identifier: GPL-3.0-or-later
// The strict reader of the tune file: every fault refuses the file, and the tempo map turns
// ticks into the seconds the player reports.

#include "midi_bytes.h"
#include "tune/midi_file.h"

#include <QTest>

using namespace vorlen;
using namespace vorlen::test;

namespace {

// A track chunk holding only the end-of-track meta event, shared as the filler track of the
// multi-track rows.
const Bytes kEmptyTrack = track(endOfTrack());

// Wraps events as the single track of a format 0 file at 96 ticks a quarter; the events must bring
// their own end-of-track, and rows that leave it out test refusal.
Bytes formatZero(const Bytes& events)
{
    return join({header(0, 1, 96), track(events)});
}

// Keeps the first size bytes; callers pass a size no larger than bytes.size().
Bytes cut(const Bytes& bytes, std::size_t size)
{
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

} // namespace

class TestMidiFile : public QObject
{
    Q_OBJECT

private slots:
    void acceptsOrRefuses_data();
    void acceptsOrRefuses();
    void tempoMapGivesSeconds_data();
    void tempoMapGivesSeconds();
    void countsEscapedSysex();
    void findsTheInstrumentsATuneSelects_data();
    void findsTheInstrumentsATuneSelects();
};

// Each row pairs a file's bytes with whether parseMidiFile must return a value; good files first,
// then faults grouped by where they sit.
void TestMidiFile::acceptsOrRefuses_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<bool>("accepted");

    const Bytes tune = twoTempoTune();
    // Delta 0, note-on on channel 0, key 0x3C, velocity 0x60, with no end-of-track, so rows can
    // append it or build running status on it.
    const Bytes note = {0x00, 0x90, 0x3C, 0x60};

    // Good files.
    QTest::newRow("the two-tempo tune, two zero bytes after it") << tune << true;
    QTest::newRow("one empty track") << formatZero(endOfTrack()) << true;
    // Bytes after the last announced chunk are ignored, unlike bytes after end-of-track inside a
    // chunk, which are refused at the end of this list.
    QTest::newRow("other bytes after the last track")
        << join({formatZero(endOfTrack()), text("junk")}) << true;
    QTest::newRow("unknown chunk between tracks")
        << join({header(1, 2, 96), kEmptyTrack, chunk("XFIH", {1, 2, 3}), kEmptyTrack}) << true;
    QTest::newRow("header longer than six bytes")
        << join({chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAB, 0xCD}), kEmptyTrack}) << true;
    // An F0 sysex of length 3, then an F7 escape of length 1, then a text meta whose length 0x81
    // 0x00 is a variable-length quantity: (0x01 << 7) | 0x00 = 128, matching the 128 bytes that
    // follow.
    QTest::newRow("sysex, escape and a long meta")
        << formatZero(join({{0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xF7, 0x01, 0xF8},
                            {0x00, 0xFF, 0x01, 0x81, 0x00},
                            Bytes(128, 'a'),
                            endOfTrack()}))
        << true;
    // FF FF FF 7F is the largest four-byte variable-length quantity, 0x0FFFFFFF ticks, and must
    // still be read.
    QTest::newRow("largest delta time")
        << formatZero(join({{0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x00}, endOfTrack()})) << true;

    // Not a MIDI file at all.
    QTest::newRow("empty") << Bytes{} << false;
    QTest::newRow("text") << text("This is not a tune, just a line of text.\n") << false;
    // An RMID wrapper is refused rather than unwrapped.
    QTest::newRow("RIFF wrapper") << join({text("RIFF"), bigEndian(4, 4), text("RMID")}) << false;

    // Header faults.
    QTest::newRow("cut in the header") << cut(tune, 10) << false;
    QTest::newRow("header only") << header(0, 1, 96) << false;
    // Five header bytes cannot hold the format, track count and division.
    QTest::newRow("header length 5")
        << join({chunk("MThd", {0, 0, 0, 1, 0}), kEmptyTrack}) << false;
    QTest::newRow("header length past the end")
        << join({text("MThd"), bigEndian(100, 4), Bytes(6, 0)}) << false;
    QTest::newRow("format 3") << join({header(3, 1, 96), kEmptyTrack}) << false;
    // Format 0 allows exactly one track.
    QTest::newRow("format 0 with two tracks")
        << join({header(0, 2, 96), kEmptyTrack, kEmptyTrack}) << false;
    QTest::newRow("no tracks") << header(1, 0, 96) << false;
    QTest::newRow("division 0") << join({header(0, 1, 0), kEmptyTrack}) << false;
    // A division with its top bit set is SMPTE timing; only ticks-per-quarter division is
    // accepted.
    QTest::newRow("SMPTE division") << join({header(0, 1, 0xE728), kEmptyTrack}) << false;

    // Chunk faults.
    QTest::newRow("fewer tracks than announced")
        << join({header(1, 2, 96), kEmptyTrack, Bytes{0, 0}}) << false;
    QTest::newRow("track length past the end")
        << join({header(0, 1, 96), text("MTrk"), bigEndian(5, 4), endOfTrack()}) << false;
    // Unknown chunks are skipped only when their type is printable.
    QTest::newRow("unknown chunk type not printable")
        << join({header(1, 2, 96), kEmptyTrack, chunk("\x01\x02\x03\x04", {}), kEmptyTrack})
        << false;
    // An unknown chunk is never counted as a track, so the second announced track is missing.
    QTest::newRow("unknown chunk instead of the last track")
        << join({header(1, 2, 96), kEmptyTrack, chunk("XFIH", {})}) << false;

    // Event faults.
    QTest::newRow("cut in a track") << cut(tune, tune.size() - 20) << false;
    // 0x80 still has its continuation bit set, so the delta never ends before the track does.
    QTest::newRow("cut in a delta time") << formatZero({0x81, 0x80}) << false;
    // A delta time may take at most four bytes.
    QTest::newRow("delta time of five bytes")
        << formatZero(join({{0x81, 0x80, 0x80, 0x80, 0x00}, endOfTrack()})) << false;
    QTest::newRow("cut in a channel message") << formatZero({0x00, 0x90, 0x3C}) << false;
    // The first event begins with a data byte, and there is no earlier status to reuse.
    QTest::newRow("data byte without running status")
        << formatZero(join({{0x00, 0x3C, 0x60}, endOfTrack()})) << false;
    // A meta event clears running status, so the 0x3C after the text meta has no status.
    QTest::newRow("running status after a meta event")
        << formatZero(join({note, {0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00}, endOfTrack()}))
        << false;
    // The same status-less bytes pass in the first track after the note, but running status does
    // not carry over, so the second track is refused.
    QTest::newRow("running status carried into the next track")
        << join({header(1, 2, 96), track(join({note, {0x00, 0x3C, 0x00}, endOfTrack()})),
                 track(join({{0x00, 0x3C, 0x00}, endOfTrack()}))})
        << false;
    // Data bytes must stay below 0x80.
    QTest::newRow("data byte of 0x80")
        << formatZero(join({{0x00, 0x90, 0x3C, 0x80}, endOfTrack()})) << false;
    // System common status bytes are refused inside tracks.
    QTest::newRow("system common status")
        << formatZero(join({{0x00, 0xF2, 0x00, 0x00}, endOfTrack()})) << false;
    // The meta and sysex lengths (0x10 and 0x7F) both reach past the bytes the track holds.
    QTest::newRow("meta length past the track")
        << formatZero({0x00, 0xFF, 0x01, 0x10, 'a', 0x00, 0xFF, 0x2F, 0x00}) << false;
    QTest::newRow("sysex length past the track")
        << formatZero({0x00, 0xF0, 0x7F, 0x00, 0xFF, 0x2F, 0x00}) << false;
    // A meta type byte with its top bit set is refused.
    QTest::newRow("meta type of 0x80")
        << formatZero(join({{0x00, 0xFF, 0x80, 0x00}, endOfTrack()})) << false;
    // Set tempo must carry three bytes, and a tempo of zero microseconds is refused too.
    QTest::newRow("set tempo of two bytes")
        << formatZero(join({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, endOfTrack()})) << false;
    QTest::newRow("set tempo of zero") << formatZero(join({setTempo(0, 0), endOfTrack()})) << false;
    QTest::newRow("end of track with data") << formatZero({0x00, 0xFF, 0x2F, 0x01, 0x00}) << false;
    QTest::newRow("no end of track") << formatZero(note) << false;
    // Once end-of-track is read, anything further in the same chunk is refused, even one padding
    // byte.
    QTest::newRow("event after end of track") << formatZero(join({endOfTrack(), note})) << false;
    QTest::newRow("padding after end of track")
        << formatZero(join({endOfTrack(), {0x00}})) << false;
}

// Only acceptance is checked here; what an accepted file holds is checked by the tests below.
void TestMidiFile::acceptsOrRefuses()
{
    QFETCH(Bytes, bytes);
    QFETCH(bool, accepted);
    QCOMPARE(parseMidiFile(bytes).has_value(), accepted);
}

// Each row gives a tick with the seconds the tempo map must give for it, and the whole file's
// duration.
void TestMidiFile::tempoMapGivesSeconds_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<quint64>("tick");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("duration");

    const Bytes tune = twoTempoTune();
    QTest::newRow("two tempo changes, start") << tune << quint64{0} << 0.0 << kTwoTempoTuneSeconds;
    // The first 192 ticks of the two-tempo tune take exactly one second.
    QTest::newRow("two tempo changes, first change")
        << tune << quint64{192} << 1.0 << kTwoTempoTuneSeconds;
    QTest::newRow("two tempo changes, inside the fast part")
        << tune << quint64{240} << 1.125 << kTwoTempoTuneSeconds;
    QTest::newRow("two tempo changes, end") << tune << quint64{384} << 2.25 << kTwoTempoTuneSeconds;

    // 480 ticks at 120 a minute with 480 a quarter: half a second; the later track sets the end.
    const Bytes defaultTempo =
        join({header(1, 2, 480), track(endOfTrack(100)), track(endOfTrack(480))});
    // Duration comes from the track ending at tick 480, not the one ending at 100.
    QTest::newRow("default tempo, end from the longer track")
        << defaultTempo << quint64{480} << 0.5 << 0.5;

    // Two changes at one tick: the later one rules (600000 us, 0.6 s a quarter).
    const Bytes sameTick =
        join({header(1, 2, 100), track(join({setTempo(0, 1000000), endOfTrack(200)})),
              track(join({setTempo(0, 600000), endOfTrack(0)}))});
    // At 100 ticks a quarter, tick 100 is one quarter of 0.6 s, and the first track's end at tick
    // 200 gives two quarters, 1.2 s.
    QTest::newRow("two changes at one tick") << sameTick << quint64{100} << 0.6 << 1.2;
}

// Compared within 1e-12, since the seconds are doubles built from tempo and division.
void TestMidiFile::tempoMapGivesSeconds()
{
    QFETCH(Bytes, bytes);
    QFETCH(quint64, tick);
    QFETCH(double, seconds);
    QFETCH(double, duration);

    const std::optional<MidiFile> file = parseMidiFile(bytes);
    QVERIFY(file);
    QVERIFY(qAbs(file->tempo.secondsAt(tick) - seconds) < 1e-12);
    QVERIFY(qAbs(file->durationSeconds() - duration) < 1e-12);
}

// Plain sysex counts nothing, while each F7 escape counts, even the one of length zero.
void TestMidiFile::countsEscapedSysex()
{
    const std::optional<MidiFile> plain = parseMidiFile(twoTempoTune());
    QVERIFY(plain);
    QCOMPARE(plain->escapeEventCount, std::size_t{0});

    const std::optional<MidiFile> escaped =
        parseMidiFile(formatZero(join({{0x00, 0xF7, 0x01, 0xF8, 0x10, 0xF7, 0x00}, endOfTrack()})));
    QVERIFY(escaped);
    QCOMPARE(escaped->escapeEventCount, std::size_t{2});
}

namespace {

// "channel:bank MSB/bank LSB:program", "-" for a bank the tune never selected, and "i" after
// a channel's first instrument (its note came before any program change).
QString choicesText(const std::vector<VoiceChoice>& choices)
{
    QStringList parts;
    // A negative bank value marks a bank the tune never selected.
    const auto bank = [](int value) {
        return value < 0 ? QStringLiteral("-") : QString::number(value);
    };
    // One part per choice, in the order voiceChoices returns them.
    for (const VoiceChoice& c : choices)
        parts << QStringLiteral("%1:%2/%3:%4%5")
                     .arg(c.channel)
                     .arg(bank(c.bankMsb), bank(c.bankLsb))
                     .arg(c.program)
                     .arg(c.initial ? QStringLiteral("i") : QString());
    return parts.join(QLatin1Char(' '));
}

// Two sysex messages written with a length after F0, as they sit in a file; the test below expects
// them as resets, each pointing at its byte after the length.
const Bytes gmOn = {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
const Bytes gsReset = {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

} // namespace

void TestMidiFile::findsTheInstrumentsATuneSelects_data()
{
    QTest::addColumn<Bytes>("file");
    QTest::addColumn<QString>("choices");
    // The choices are compared as choicesText renders them, so their order matters.
    QTest::addColumn<int>("earlyResets"); // before the first note, left out by the player

    // The game's own tune chooses this way: resets, then a program for each channel, then
    // notes. The drum channel's bank is the synthesizer's own.
    QTest::newRow("resets, programs, then notes")
        << join({header(1, 2, 96), track(join({{0x00}, gmOn, {0x00}, gsReset, endOfTrack(0)})),
                 track(join({{0x30, 0xC9, 0x73, 0x00, 0xC1, 0x1A, 0x00, 0xC2, 0x1A},
                             {0x60, 0x99, 0x24, 0x60, 0x00, 0x91, 0x40, 0x60},
                             endOfTrack(96)}))})
        << "9:-/-:115 1:-/-:26 2:-/-:26" << 2;
    // Channel 0 sounds a note at tick 0 before any program change, so its first instrument,
    // program 0, is listed with "i", then program 5 at tick 16.
    QTest::newRow("a note before any program change")
        << formatZero(join(
               {{0x00, 0x90, 0x3C, 0x60, 0x10, 0xC0, 0x05, 0x10, 0x90, 0x3E, 0x60}, endOfTrack()}))
        << "0:-/-:0i 0:-/-:5" << 0;
    // Controller 0 sets bank MSB 1 and controller 0x20 sets LSB 2 on channel 2 only; channel 3
    // shows "-", and the repeated program 3 on channel 2 is not listed a second time.
    QTest::newRow("bank selects hold for later programs on their channel")
        << formatZero(join({{0x00, 0xB2, 0x00, 0x01, 0x00, 0xB2, 0x20, 0x02, 0x00, 0xC2, 0x03},
                            {0x10, 0xC2, 0x04, 0x00, 0xC3, 0x04, 0x00, 0xC2, 0x03},
                            endOfTrack()}))
        << "2:1/2:3 2:1/2:4 3:-/-:4" << 0;
    // The first track's program 7 comes at tick 100, while the second track's first note comes at
    // tick 50, so the note's initial instrument is listed first.
    QTest::newRow("tracks merged by tick")
        << join({header(1, 2, 96), track(join({{0x64, 0xC0, 0x07}, endOfTrack(0)})),
                 track(join({{0x32, 0x90, 0x3C, 0x60, 0x64, 0x90, 0x3E, 0x60}, endOfTrack(0)}))})
        << "0:-/-:0i 0:-/-:7" << 0;
    // The reset at tick 0x10 comes after the first note, so it counts as no early reset, and it
    // lists an initial program 0 for all sixteen channels after channel 0's program 1.
    QTest::newRow("a reset once notes sound: every channel's first instrument")
        << formatZero(join({{0x00, 0xC0, 0x01, 0x00, 0x90, 0x3C, 0x60, 0x10}, gmOn, endOfTrack()}))
        << "0:-/-:1 0:-/-:0i 1:-/-:0i 2:-/-:0i 3:-/-:0i 4:-/-:0i 5:-/-:0i 6:-/-:0i 7:-/-:0i "
           "8:-/-:0i 9:-/-:0i 10:-/-:0i 11:-/-:0i 12:-/-:0i 13:-/-:0i 14:-/-:0i 15:-/-:0i"
        << 0;
}

// Reset offsets index the whole file's bytes, not a track's, so file[reset.offset] reads the
// message in place.
void TestMidiFile::findsTheInstrumentsATuneSelects()
{
    QFETCH(Bytes, file);
    QFETCH(QString, choices);
    QFETCH(int, earlyResets);
    const std::optional<MidiFile> tune = parseMidiFile(file);
    QVERIFY(tune);
    QCOMPARE(choicesText(voiceChoices(*tune)), choices);
    int early = 0;
    for (const ResetEvent& reset : tune->resets) {
        // Each points at its message's manufacturer byte, where the player makes it inert.
        QVERIFY(file[reset.offset] == 0x7E || file[reset.offset] == 0x41);
        // Only resets before the first note's tick are counted as early.
        early += reset.tick < tune->firstNoteTick() ? 1 : 0;
    }
    QCOMPARE(early, earlyResets);
}

QTEST_GUILESS_MAIN(TestMidiFile)
#include "test_midi_file.moc"
