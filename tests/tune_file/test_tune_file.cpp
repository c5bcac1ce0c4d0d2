// SPDX-License-Identifier: GPL-3.0-or-later
// The tune file: written whole when missing, never touched when present, decoded exactly from
// the chunk table, and kept with the user when the program's folder cannot be written; the
// user's copy kept equal to the tune; nothing ever written through a link or onto anything but
// a regular file; and the program's folder of an installed game.

#include "contest/contest_state.h"
#include "contest/tune_file_steps.h"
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

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

QByteArray carriedTune()
{
    ContestState state;
    DecodeTune(state);
    return QByteArray(reinterpret_cast<const char*>(state.TuneBuffer.data()), TuneFileSize);
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

std::string local(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Everything lstat and stat tell about an entry and, through a link, about what it leads to,
// with the content of a regular file and the names in a folder: two equal descriptions mean
// the entry was left exactly as it was.
QString describe(const QString& path)
{
    const auto statLine = [](const struct stat& st) {
        return QStringLiteral("mode %1 ino %2 rdev %3 size %4 mtime %5.%6")
            .arg(st.st_mode, 0, 8)
            .arg(st.st_ino)
            .arg(st.st_rdev)
            .arg(st.st_size)
            .arg(st.st_mtim.tv_sec)
            .arg(st.st_mtim.tv_nsec);
    };
    struct stat entry = {};
    if (::lstat(local(path).c_str(), &entry) != 0)
        return QStringLiteral("missing");
    QString text = statLine(entry);
    if (S_ISLNK(entry.st_mode)) {
        const QString target = QFileInfo(path).symLinkTarget();
        text += QStringLiteral(" -> %1: %2").arg(target, describe(target));
    } else if (S_ISREG(entry.st_mode)) {
        text += QStringLiteral(" content %1").arg(QString::fromLatin1(readAll(path).toHex()));
    } else if (S_ISDIR(entry.st_mode)) {
        text += QStringLiteral(" holds %1")
                    .arg(QDir(path)
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot)
                             .join(QLatin1Char(',')));
    }
    return text;
}

QStringList everythingIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

} // namespace

class TuneFileTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_home;
    QString appDir() const { return m_dir.path() + QLatin1Char('/'); }
    QString userTune() const { return userTuneDirectory() + TuneFileName; }

    // A program's folder that no one, not even root, can write: a file where the folder should
    // be. The tune then goes to the user's folder.
    QString blockedProgramFolder() const
    {
        const QString blocker = m_dir.filePath(QStringLiteral("blocked"));
        QFile file(blocker);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(blocker));
        return blocker + QLatin1Char('/');
    }

private slots:
    void initTestCase()
    {
        // The user's folder lives in a folder of the test's own, never in the real home.
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral("data"))));
        QCoreApplication::setApplicationName(QStringLiteral("vorlen-tune-file-test"));
        QVERIFY(userTuneDirectory().startsWith(m_home.path()));
    }

    void init()
    {
        for (const QString& name : everythingIn(m_dir.path())) {
            QFileInfo entry(m_dir.filePath(name));
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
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
        const std::array<Track, 13> tracks{{{14, 761, -1, -1},
                                            {783, 1300, 9, 115},
                                            {2091, 638, 1, 26},
                                            {2737, 1801, 2, 26},
                                            {4546, 365, 3, 26},
                                            {4919, 439, 4, 38},
                                            {5366, 775, 5, 27},
                                            {6149, 422, 6, 71},
                                            {6579, 426, 7, 71},
                                            {7013, 107, 8, 4},
                                            {7128, 448, 10, 72},
                                            {7584, 4, -1, -1},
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
        QByteArray damaged = carriedTune();
        damaged[100] = char(damaged[100] ^ 0x55);
        QTest::newRow("damaged tune") << damaged;
        QTest::newRow("another tune")
            << carriedTune().left(14) + QByteArray("MTrk\0\0\0\x04\0\xFF\x2F\0", 12);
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
        QCOMPARE(everythingIn(m_dir.path()), QStringList{TuneFileName});
        QVERIFY(!QFileInfo::exists(userTune())); // and no copy with the user either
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
        ContestState state;
        state.AppDir = blockedProgramFolder();

        provideTuneFile(state);
        QCOMPARE(readAll(userTune()), carriedTune());
        QCOMPARE(tuneFilePath(state.AppDir), userTune());
        QVERIFY(!userTune().startsWith(m_dir.path()));
    }

    // The user's copy is the game's own cache: whatever differs from the carried tune is
    // replaced whole by a new file renamed into place, so a handle still open on the old copy
    // keeps reading the old bytes; the carried tune itself is left as it is.
    void userCopyIsKeptEqualToTheTune_data()
    {
        QTest::addColumn<QByteArray>("copy");
        QTest::addColumn<bool>("replaced");
        const QByteArray tune = carriedTune();
        QByteArray damaged = tune;
        damaged[5000] = char(damaged[5000] ^ 0x01);
        QByteArray earlier = tune; // an earlier tune: another copyright text, same length
        const qsizetype notice = earlier.indexOf("\xFF\x02\x28");
        QVERIFY(notice > 0);
        earlier.replace(notice + 3, 40, QByteArray(40, 'x'));

        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("cut short") << tune.left(7000) << true;
        QTest::newRow("one bit changed") << damaged << true;
        QTest::newRow("an earlier tune") << earlier << true;
        QTest::newRow("bytes after the tune") << tune + QByteArray("junk") << true;
        QTest::newRow("the tune itself") << tune << false;
    }

    void userCopyIsKeptEqualToTheTune()
    {
        QFETCH(QByteArray, copy);
        QFETCH(bool, replaced);
        QVERIFY(QDir().mkpath(userTuneDirectory()));
        writeFile(userTune(), copy);
        const QString before = describe(userTune());
        QFile old(userTune());
        QVERIFY(old.open(QIODevice::ReadOnly));

        ContestState state;
        state.AppDir = blockedProgramFolder();
        provideTuneFile(state);

        QCOMPARE(readAll(userTune()), carriedTune());
        QCOMPARE(old.readAll(), copy);
        QCOMPARE(describe(userTune()) == before, !replaced);
        QCOMPARE(everythingIn(userTuneDirectory()), QStringList{TuneFileName});
        QCOMPARE(tuneFilePath(state.AppDir), userTune());
    }

    // Whatever stands at the tune's name and is not a regular file is left exactly as it is, in
    // the program's folder and in the user's; nothing of it is opened (a FIFO would block), and
    // the tune is then kept with the user, or there is none. A link to a regular file counts as
    // that file: it is played, never written.
    void entriesThatAreNoFileAreLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("inUserFolder");
        const QStringList kinds{
            QStringLiteral("link to a file"),   QStringLiteral("link to a FIFO"),
            QStringLiteral("link to a device"), QStringLiteral("dangling link"),
            QStringLiteral("folder"),           QStringLiteral("FIFO")};
        for (const bool inUserFolder : {false, true})
            for (const QString& kind : kinds)
                QTest::addRow("%s in the %s folder", qPrintable(kind),
                              inUserFolder ? "user's" : "program's")
                    << kind << inUserFolder;
    }

    void entriesThatAreNoFileAreLeftAlone()
    {
        QFETCH(QString, kind);
        QFETCH(bool, inUserFolder);
        const QString program = m_dir.filePath(QStringLiteral("program/"));
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere/"));
        QVERIFY(QDir().mkpath(program));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QDir().mkpath(userTuneDirectory()));
        const QString entry = (inUserFolder ? userTuneDirectory() : program) + TuneFileName;

        const QByteArray ownTune("a tune of the player's own");
        if (kind == QLatin1String("link to a file")) {
            writeFile(elsewhere + QStringLiteral("own.mid"), ownTune);
            QVERIFY(QFile::link(elsewhere + QStringLiteral("own.mid"), entry));
        } else if (kind == QLatin1String("link to a FIFO")) {
            QCOMPARE(::mkfifo(local(elsewhere + QStringLiteral("fifo")).c_str(), 0644), 0);
            QVERIFY(QFile::link(elsewhere + QStringLiteral("fifo"), entry));
        } else if (kind == QLatin1String("link to a device")) {
            // A node of our own like /dev/null, so that a fault harms nothing on the machine;
            // without the right to make one, a link to /dev/null, which such a user cannot
            // replace either.
            const QString node = elsewhere + QStringLiteral("null");
            const bool made = ::mknod(local(node).c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
            QVERIFY(QFile::link(made ? node : QStringLiteral("/dev/null"), entry));
        } else if (kind == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(elsewhere + QStringLiteral("nothing.mid"), entry));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(entry));
        } else {
            QCOMPARE(::mkfifo(local(entry).c_str(), 0644), 0);
        }
        const QString before = describe(entry);
        const QStringList programFolderBefore = everythingIn(program);
        const QStringList elsewhereBefore = everythingIn(elsewhere);

        ContestState state;
        state.AppDir = inUserFolder ? blockedProgramFolder() : program;
        provideTuneFile(state);
        const QString tune = tuneFilePath(state.AppDir);

        QCOMPARE(describe(entry), before);
        QCOMPARE(everythingIn(elsewhere), elsewhereBefore); // no link's target was created
        QCOMPARE(everythingIn(program), programFolderBefore);
        const auto played = readRegularFile(local(tune), 1024 * 1024);
        if (kind == QLatin1String("link to a file")) {
            QCOMPARE(tune, entry);
            QVERIFY(played);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(played->data()),
                                qsizetype(played->size())),
                     ownTune);
            if (!inUserFolder)
                QCOMPARE(everythingIn(userTuneDirectory()), QStringList{});
        } else if (inUserFolder) {
            QCOMPARE(everythingIn(userTuneDirectory()), QStringList{TuneFileName});
            QVERIFY(!played); // no tune for the finale, and no wait on a FIFO
        } else {
            // The program's folder is taken: the tune is kept with the user.
            QCOMPARE(tune, userTune());
            QCOMPARE(readAll(tune), carriedTune());
        }
    }

    // The program's folder: the data folder of an installed game, at the place the install
    // rules give it relative to the program, or else the program's own folder.
    void programFolderOfAnInstalledGame_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("installed") << "installed";
        QTest::newRow("built, not installed") << "built";
        QTest::newRow("a file where the data folder would be") << "file";
    }

    void programFolderOfAnInstalledGame()
    {
        QFETCH(QString, layout);
        const QString prefix = m_dir.filePath(QStringLiteral("prefix"));
        const QString bin = QDir::cleanPath(prefix + QStringLiteral("/" INSTALL_BINDIR));
        const QString data =
            QDir::cleanPath(prefix + QStringLiteral("/" INSTALL_DATADIR "/vorlen"));
        QVERIFY(QDir().mkpath(bin));
        if (layout == QLatin1String("installed")) {
            QVERIFY(QDir().mkpath(data));
        } else if (layout == QLatin1String("file")) {
            QVERIFY(QDir().mkpath(QFileInfo(data).path()));
            writeFile(data, QByteArray());
        }
        QCOMPARE(QDir::cleanPath(programFolder(bin)),
                 layout == QLatin1String("installed") ? data : bin);
    }

    void readingRefusesWhatIsNoSmallRegularFile()
    {
        const QString tune = m_dir.filePath(TuneFileName);
        writeFile(tune, carriedTune());
        const auto whole = readRegularFile(local(tune), TuneFileSize);
        QVERIFY(whole);
        QCOMPARE(int(whole->size()), TuneFileSize);
        QVERIFY(!readRegularFile(local(tune), TuneFileSize - 1)); // larger than the bound
        QVERIFY(!readRegularFile(local(m_dir.path()), TuneFileSize));
        QVERIFY(!readRegularFile(local(m_dir.filePath(QStringLiteral("none"))), TuneFileSize));
    }

    // The existence check the finale's tune path rests on: a regular file, or a link to one.
    void holdsTuneOnlyForARegularFile()
    {
        QVERIFY(!holdsTune(QString()));
        QVERIFY(!holdsTune(m_dir.path())); // a folder is no file
        QVERIFY(!holdsTune(m_dir.filePath(QStringLiteral("nothing.mid"))));
        const QString plain = m_dir.filePath(QStringLiteral("plain.mid"));
        writeFile(plain, QByteArray());
        QVERIFY(holdsTune(plain));
        const QString link = m_dir.filePath(QStringLiteral("link.mid"));
        QVERIFY(QFile::link(plain, link));
        QVERIFY(holdsTune(link));
        QVERIFY(QFile::remove(plain));
        QVERIFY(!holdsTune(link)); // dangling
    }

    // The game's step and the carried tune read hex digits through the one decoder: they agree
    // on every input, a last odd digit and digits that are none included.
    void putHexBytes_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("refused");
        QTest::newRow("two bytes") << 1 << "0A1B" << QByteArray("\x0A\x1B", 2) << false;
        QTest::newRow("odd length ends with one digit")
            << 5 << "FF7" << QByteArray("\xFF\x07", 2) << false;
        QTest::newRow("one digit alone") << 9 << "c" << QByteArray("\x0C", 1) << false;
        QTest::newRow("a whole chunk")
            << 7601 << "00112233445566778899"
            << QByteArray("\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99", 10) << false;
        QTest::newRow("lower case") << 2 << "ab" << QByteArray("\xAB", 1) << false;
        QTest::newRow("empty") << 3 << "" << QByteArray() << false;
        QTest::newRow("a sign") << 1 << "+F" << QByteArray() << true;
        QTest::newRow("a blank") << 1 << "F " << QByteArray() << true;
        QTest::newRow("a prefix") << 1 << "0x1F" << QByteArray() << true;
        QTest::newRow("no hex digit at the end") << 1 << "1FG" << QByteArray() << true;
        QTest::newRow("a digit beyond Latin-1") << 1 << "\u0661" << QByteArray() << true;
        QTest::newRow("past the end of the tune") << 7610 << "0102" << QByteArray() << true;
    }

    void putHexBytes()
    {
        QFETCH(int, start);
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QFETCH(bool, refused);
        ContestState state;
        state.TuneBuffer.fill(0xEE);
        std::vector<std::uint8_t> carried(TuneFileSize, 0xEE);
        const QByteArray digits = text.toUtf8();
        const std::string_view view(digits.constData(), std::size_t(digits.size()));
        auto position = static_cast<std::int16_t>(start);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(std::exception, PutHexBytes(state, position, text));
            QVERIFY_THROWS_EXCEPTION(std::exception, decodeHex(view, carried, start - 1));
        } else {
            PutHexBytes(state, position, text);
            QCOMPARE(int(position), start + int(written.size()));
            QCOMPARE(decodeHex(view, carried, start - 1), std::size_t(position - 1));
        }
        for (int i = 0; i < TuneFileSize; ++i) {
            const int at = i + 1 - start;
            const auto expected =
                at >= 0 && at < written.size() ? quint8(written[at]) : quint8(0xEE);
            QCOMPARE(quint8(state.TuneBuffer[i]), expected);
            QCOMPARE(carried[i], expected);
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
        QCOMPARE(
            QByteArray(reinterpret_cast<const char*>(carried.data()), qsizetype(carried.size())),
            written);
        const std::optional<MidiFile> file =
            parseMidiFile(std::span(reinterpret_cast<const std::uint8_t*>(written.constData()),
                                    std::size_t(written.size())));
        QVERIFY(file);
        QCOMPARE(carriedTuneSeconds(), file->durationSeconds());
        QVERIFY(carriedTuneSeconds() > 1.0);
    }
};

QTEST_GUILESS_MAIN(TuneFileTest)
#include "test_tune_file.moc"
