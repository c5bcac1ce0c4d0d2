// The tune file: written whole when missing, never touched when present, decoded exactly from
// the chunk table, and kept with the user when the program's folder cannot be written.

#include "contest/contest_state.h"
#include "tune/carried_tune.h"
#include "tune/midi_file.h"
#include "tune/tune_chunks.h"
#include "tune/tune_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlen;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

quint32 bigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<quint8>(bytes[at + i]);
    return value;
}

} // namespace

class TuneFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString appDir() const { return m_dir.path() + QLatin1Char('/'); }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true); // the user's folder lives under ~/.qttest
        QCoreApplication::setApplicationName(QStringLiteral("vorlen-tune-file-test"));
    }

    void init()
    {
        QFile::remove(m_dir.filePath(TuneFileName));
        QDir(userTuneDirectory()).removeRecursively();
    }

    void missingFileIsWrittenWhole()
    {
        ContestState state;
        state.AppDir = appDir();
        provideTuneFile(state);
        const QByteArray tune = readAll(m_dir.filePath(TuneFileName));
        QCOMPARE(tune.size(), 7610);
        QCOMPARE(tune.left(4), QByteArray("MThd"));
        QCOMPARE(bigEndian(tune, 4, 4), 6u);
        QCOMPARE(bigEndian(tune, 8, 2), 1u);
        QCOMPARE(bigEndian(tune, 10, 2), 13u);
        QCOMPARE(bigEndian(tune, 12, 2), 384u);
        QCOMPARE(tune.right(2), QByteArray(2, '\0'));
        // Nothing but the tune is left behind in the folder.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{TuneFileName});
    }

    void tracksLieWhereTheGameExpectsThem()
    {
        ContestState state;
        QVERIFY(WriteTuneFile(state, appDir()));
        const QByteArray tune = readAll(m_dir.filePath(TuneFileName));
        struct Track
        {
            int offset, length, channel, program;
        };
        // Channel and program of each instrument track, as stored; -1 for tracks without notes.
        const std::array<Track, 13> tracks{{{14, 761, -1, -1},    {783, 1300, 9, 115},
                                            {2091, 638, 1, 26},   {2737, 1801, 2, 26},
                                            {4546, 365, 3, 26},   {4919, 439, 4, 38},
                                            {5366, 775, 5, 27},   {6149, 422, 6, 71},
                                            {6579, 426, 7, 71},   {7013, 107, 8, 4},
                                            {7128, 448, 10, 72},  {7584, 4, -1, -1},
                                            {7596, 4, -1, -1}}};
        for (const Track& t : tracks) {
            QCOMPARE(tune.mid(t.offset, 4), QByteArray("MTrk"));
            QCOMPARE(int(bigEndian(tune, t.offset + 4, 4)), t.length);
            const QByteArray events = tune.mid(t.offset + 8, t.length);
            QCOMPARE(events.right(3), QByteArray("\xFF\x2F\x00", 3)); // End of Track
            if (t.channel >= 0) {
                const char programChange[] = {char(0xC0 | t.channel), char(t.program)};
                QVERIFY2(events.contains(QByteArray(programChange, 2)),
                         qPrintable(QStringLiteral("program of track at %1").arg(t.offset)));
            }
        }
        QVERIFY(tune.mid(14 + 8, 40).contains("Congratulations"));

        const auto* bytes = reinterpret_cast<const std::uint8_t*>(tune.constData());
        const std::optional<MidiFile> midi = parseMidiFile({bytes, std::size_t(tune.size())});
        QVERIFY(midi);
        QVERIFY(midi->durationSeconds() > 15 && midi->durationSeconds() < 30);
    }

    void presentFileIsNeverTouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("not a tune at all");
        QTest::newRow("truncated tune") << QByteArray("MThd\0\0\0\x06", 8);
    }

    void presentFileIsNeverTouched()
    {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath(TuneFileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const QDateTime written = QFileInfo(path).lastModified();

        ContestState state;
        state.AppDir = appDir();
        provideTuneFile(state);
        QCOMPARE(readAll(path), content);
        QCOMPARE(QFileInfo(path).lastModified(), written);
    }

    void deletedFileIsWrittenAgain()
    {
        ContestState state;
        state.AppDir = appDir();
        provideTuneFile(state);
        const QByteArray first = readAll(m_dir.filePath(TuneFileName));
        QVERIFY(QFile::remove(m_dir.filePath(TuneFileName)));
        provideTuneFile(state);
        QCOMPARE(readAll(m_dir.filePath(TuneFileName)), first);
        QCOMPARE(tuneFilePath(state.AppDir), m_dir.filePath(TuneFileName));
    }

    void unwritableProgramFolderKeepsTheTuneWithTheUser()
    {
        // A file where the folder should be: no one, not even root, can write there.
        QFile blocker(m_dir.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ContestState state;
        state.AppDir = blocker.fileName() + QLatin1Char('/');

        provideTuneFile(state);
        const QString userTune = userTuneDirectory() + TuneFileName;
        QCOMPARE(readAll(userTune).size(), 7610);
        QCOMPARE(tuneFilePath(state.AppDir), userTune);
        QVERIFY(!userTune.startsWith(m_dir.path()));
    }

    void fileExists()
    {
        QCOMPARE(FileExists(QString()), False);
        QCOMPARE(FileExists(m_dir.path()), False); // a folder is no file
        QCOMPARE(FileExists(m_dir.filePath(QStringLiteral("nothing.mid"))), False);
        QFile hidden(m_dir.filePath(QStringLiteral(".hidden.mid")));
        QVERIFY(hidden.open(QIODevice::WriteOnly));
        hidden.close();
        QCOMPARE(FileExists(hidden.fileName()), False);
        QFile plain(m_dir.filePath(QStringLiteral("plain.mid")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(FileExists(plain.fileName()), True);
    }

    void putHexBytes_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("two bytes") << 1 << "0A1B" << QByteArray("\x0A\x1B", 2);
        QTest::newRow("odd length ends with one digit") << 5 << "FF7" << QByteArray("\xFF\x07", 2);
        QTest::newRow("a whole chunk") << 7601 << "00112233445566778899"
                                       << QByteArray("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99", 10);
        QTest::newRow("lower case") << 2 << "ab" << QByteArray("\xAB", 1);
        QTest::newRow("empty") << 3 << "" << QByteArray();
    }

    void putHexBytes()
    {
        QFETCH(int, start);
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        ContestState state;
        state.TuneBuffer.fill(0xEE);
        auto position = static_cast<std::int16_t>(start);
        PutHexBytes(state, position, text);
        QCOMPARE(int(position), start + int(written.size()));
        for (int i = 0; i < TuneFileSize; ++i) {
            const int at = i + 1 - start;
            const auto expected = at >= 0 && at < written.size() ? quint8(written[at]) : quint8(0xEE);
            QCOMPARE(quint8(state.TuneBuffer[i]), expected);
        }
    }

    void everyChunkIsTwentyHexDigits()
    {
        for (const std::string_view chunk : TuneChunks) {
            QCOMPARE(chunk.size(), std::size_t(20));
            QVERIFY(chunk.find_first_not_of("0123456789ABCDEF") == std::string_view::npos);
        }
    }

    // The finale times a silent tune by the carried bytes and their length: they must be the
    // very file start-up writes, read by the same tempo map the player uses.
    void theCarriedTuneIsTheFileWritten()
    {
        QTemporaryDir dir;
        ContestState state;
        QVERIFY(WriteTuneFile(state, dir.path() + QLatin1Char('/')));
        const QByteArray written = readAll(dir.path() + QStringLiteral("/Congratulation.mid"));
        const std::vector<std::uint8_t> carried = carriedTuneBytes();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(carried.data()), qsizetype(carried.size())),
                 written);
        const std::optional<MidiFile> file = parseMidiFile(
            std::span(reinterpret_cast<const std::uint8_t*>(written.constData()), std::size_t(written.size())));
        QVERIFY(file);
        QCOMPARE(carriedTuneSeconds(), file->durationSeconds());
        QVERIFY(carriedTuneSeconds() > 1.0);
    }
};

QTEST_GUILESS_MAIN(TuneFileTest)
#include "test_tune_file.moc"
