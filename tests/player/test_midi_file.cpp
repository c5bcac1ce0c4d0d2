// SPDX-License-Identifier: GPL-3.0-or-later
// The strict reader of the tune file: every fault refuses the file, and the tempo map turns
// ticks into the seconds the player reports.

#include "midi_bytes.h"
#include "tune/midi_file.h"

#include <QTest>

using namespace vorlen;
using namespace vorlen::test;

namespace {

const Bytes kEmptyTrack = track(endOfTrack());

Bytes formatZero(const Bytes& events)
{
    return join({header(0, 1, 96), track(events)});
}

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
};

void TestMidiFile::acceptsOrRefuses_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<bool>("accepted");

    const Bytes tune = twoTempoTune();
    const Bytes note = {0x00, 0x90, 0x3C, 0x60};

    // Good files.
    QTest::newRow("the two-tempo tune, two zero bytes after it") << tune << true;
    QTest::newRow("one empty track") << formatZero(endOfTrack()) << true;
    QTest::newRow("other bytes after the last track")
        << join({formatZero(endOfTrack()), text("junk")}) << true;
    QTest::newRow("unknown chunk between tracks")
        << join({header(1, 2, 96), kEmptyTrack, chunk("XFIH", {1, 2, 3}), kEmptyTrack}) << true;
    QTest::newRow("header longer than six bytes")
        << join({chunk("MThd", {0, 0, 0, 1, 0, 96, 0xAB, 0xCD}), kEmptyTrack}) << true;
    QTest::newRow("sysex, escape and a long meta")
        << formatZero(join({{0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xF7, 0x01, 0xF8},
                            {0x00, 0xFF, 0x01, 0x81, 0x00},
                            Bytes(128, 'a'),
                            endOfTrack()}))
        << true;
    QTest::newRow("largest delta time")
        << formatZero(join({{0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x00}, endOfTrack()})) << true;

    // Not a MIDI file at all.
    QTest::newRow("empty") << Bytes{} << false;
    QTest::newRow("text") << text("This is not a tune, just a line of text.\n") << false;
    QTest::newRow("RIFF wrapper") << join({text("RIFF"), bigEndian(4, 4), text("RMID")}) << false;

    // Header faults.
    QTest::newRow("cut in the header") << cut(tune, 10) << false;
    QTest::newRow("header only") << header(0, 1, 96) << false;
    QTest::newRow("header length 5")
        << join({chunk("MThd", {0, 0, 0, 1, 0}), kEmptyTrack}) << false;
    QTest::newRow("header length past the end")
        << join({text("MThd"), bigEndian(100, 4), Bytes(6, 0)}) << false;
    QTest::newRow("format 3") << join({header(3, 1, 96), kEmptyTrack}) << false;
    QTest::newRow("format 0 with two tracks")
        << join({header(0, 2, 96), kEmptyTrack, kEmptyTrack}) << false;
    QTest::newRow("no tracks") << header(1, 0, 96) << false;
    QTest::newRow("division 0") << join({header(0, 1, 0), kEmptyTrack}) << false;
    QTest::newRow("SMPTE division") << join({header(0, 1, 0xE728), kEmptyTrack}) << false;

    // Chunk faults.
    QTest::newRow("fewer tracks than announced")
        << join({header(1, 2, 96), kEmptyTrack, Bytes{0, 0}}) << false;
    QTest::newRow("track length past the end")
        << join({header(0, 1, 96), text("MTrk"), bigEndian(5, 4), endOfTrack()}) << false;
    QTest::newRow("unknown chunk type not printable")
        << join({header(1, 2, 96), kEmptyTrack, chunk("\x01\x02\x03\x04", {}), kEmptyTrack})
        << false;
    QTest::newRow("unknown chunk instead of the last track")
        << join({header(1, 2, 96), kEmptyTrack, chunk("XFIH", {})}) << false;

    // Event faults.
    QTest::newRow("cut in a track") << cut(tune, tune.size() - 20) << false;
    QTest::newRow("cut in a delta time") << formatZero({0x81, 0x80}) << false;
    QTest::newRow("delta time of five bytes")
        << formatZero(join({{0x81, 0x80, 0x80, 0x80, 0x00}, endOfTrack()})) << false;
    QTest::newRow("cut in a channel message") << formatZero({0x00, 0x90, 0x3C}) << false;
    QTest::newRow("data byte without running status")
        << formatZero(join({{0x00, 0x3C, 0x60}, endOfTrack()})) << false;
    QTest::newRow("running status after a meta event")
        << formatZero(join({note, {0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00}, endOfTrack()}))
        << false;
    QTest::newRow("running status carried into the next track")
        << join({header(1, 2, 96), track(join({note, {0x00, 0x3C, 0x00}, endOfTrack()})),
                 track(join({{0x00, 0x3C, 0x00}, endOfTrack()}))})
        << false;
    QTest::newRow("data byte of 0x80")
        << formatZero(join({{0x00, 0x90, 0x3C, 0x80}, endOfTrack()})) << false;
    QTest::newRow("system common status")
        << formatZero(join({{0x00, 0xF2, 0x00, 0x00}, endOfTrack()})) << false;
    QTest::newRow("meta length past the track")
        << formatZero({0x00, 0xFF, 0x01, 0x10, 'a', 0x00, 0xFF, 0x2F, 0x00}) << false;
    QTest::newRow("sysex length past the track")
        << formatZero({0x00, 0xF0, 0x7F, 0x00, 0xFF, 0x2F, 0x00}) << false;
    QTest::newRow("meta type of 0x80")
        << formatZero(join({{0x00, 0xFF, 0x80, 0x00}, endOfTrack()})) << false;
    QTest::newRow("set tempo of two bytes")
        << formatZero(join({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, endOfTrack()})) << false;
    QTest::newRow("set tempo of zero") << formatZero(join({setTempo(0, 0), endOfTrack()})) << false;
    QTest::newRow("end of track with data") << formatZero({0x00, 0xFF, 0x2F, 0x01, 0x00}) << false;
    QTest::newRow("no end of track") << formatZero(note) << false;
    QTest::newRow("event after end of track") << formatZero(join({endOfTrack(), note})) << false;
    QTest::newRow("padding after end of track")
        << formatZero(join({endOfTrack(), {0x00}})) << false;
}

void TestMidiFile::acceptsOrRefuses()
{
    QFETCH(Bytes, bytes);
    QFETCH(bool, accepted);
    QCOMPARE(parseMidiFile(bytes).has_value(), accepted);
}

void TestMidiFile::tempoMapGivesSeconds_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<quint64>("tick");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("duration");

    const Bytes tune = twoTempoTune();
    QTest::newRow("two tempo changes, start") << tune << quint64{0} << 0.0 << kTwoTempoTuneSeconds;
    QTest::newRow("two tempo changes, first change")
        << tune << quint64{192} << 1.0 << kTwoTempoTuneSeconds;
    QTest::newRow("two tempo changes, inside the fast part")
        << tune << quint64{240} << 1.125 << kTwoTempoTuneSeconds;
    QTest::newRow("two tempo changes, end") << tune << quint64{384} << 2.25 << kTwoTempoTuneSeconds;

    // 480 ticks at 120 a minute with 480 a quarter: half a second; the later track sets the end.
    const Bytes defaultTempo =
        join({header(1, 2, 480), track(endOfTrack(100)), track(endOfTrack(480))});
    QTest::newRow("default tempo, end from the longer track")
        << defaultTempo << quint64{480} << 0.5 << 0.5;

    // Two changes at one tick: the later one rules (600000 us, 0.6 s a quarter).
    const Bytes sameTick =
        join({header(1, 2, 100), track(join({setTempo(0, 1000000), endOfTrack(200)})),
              track(join({setTempo(0, 600000), endOfTrack(0)}))});
    QTest::newRow("two changes at one tick") << sameTick << quint64{100} << 0.6 << 1.2;
}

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

QTEST_GUILESS_MAIN(TestMidiFile)
#include "test_midi_file.moc"
