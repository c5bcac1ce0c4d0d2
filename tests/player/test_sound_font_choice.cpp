// SPDX-License-Identifier: GPL-3.0-or-later
// "Om Vorlen" names the SoundFont the finale's player plays, on this desktop as it is (Debian's
// sf2 and sf3 General MIDI fonts side by side, where each form has a default of its own): the
// game's window made the sound ready with the real player, the box opened from the game
// window, and the tune then played with what was made ready. And a contest that ends before
// the sound is ready still has its finale, and the next contest has its sound made ready.

#include "app/program.h"
#include "contest/tune_file_steps.h"
#include "tests/player/sound_support.h"
#include "tests/support/scripted_random.h"
#include "tests/support/widget_test_main.h"
#include "tune/fluid_player.h"
#include "tune/sound_fonts.h"
#include "tune/tune_file.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlen;

namespace {

// Whether this process has the thread that makes the sound ready.
bool soundThreadRuns()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "vorlen-sound")
            return true;
    }
    return false;
}

} // namespace

class TestSoundFontChoice : public QObject
{
    Q_OBJECT

private slots:
    void aboutNamesTheSoundFontThatPlays()
    {
        QVERIFY(qEnvironmentVariableIsSet("PULSE_SERVER")); // run under with-pulse
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        test::ScriptedRandom random;
        FluidSound sound(defaultFluidPlayerOptions());
        int made = 0;
        Program program(Services{
            random,
            [&] {
                ++made;
                return sound.createPlayer();
            },
            [] {}, dir.path(), 0.05,
            [&sound](const QString& tune) { sound.prepare(QFile::encodeName(tune).toStdString()); },
            [&sound] { sound.release(); }});
        program.start();
        program.titleForm().NoOption()->click();
        DiceArena& arena = *program.diceArena();
        QVERIFY(sound.waitUntilReady());
        const std::string ready = sound.readySoundFont();

        arena.aboutAction()->trigger();
        QVERIFY(program.aboutBox());
        const QRegularExpressionMatch named =
            QRegularExpression(QStringLiteral("SoundFont-filen (\\S+)\\.$"),
                               QRegularExpression::MultilineOption)
                .match(program.aboutBox()->text());
        QVERIFY2(named.hasMatch(), qPrintable(program.aboutBox()->text()));
        const std::string about = named.captured(1).toStdString();
        qInfo("\"Om Vorlen\" names %s; the sound made ready holds %s", about.c_str(),
              ready.c_str());
        QCOMPARE(about, ready);

        // The finale's player takes what was made ready, and so plays that SoundFont.
        program.state().TunePath = tuneFilePath(program.state().AppDir);
        const std::shared_ptr<MediaControl> player = sound.createPlayer();
        QVERIFY(player);
        QVERIFY(sound.readySoundFont().empty());
        QVERIFY(player->RenderFile(program.state().TunePath.toStdString()));
        QVERIFY(player->Run());
        QVERIFY(player->Stop());
        QCOMPARE(made, 0);
    }

    void aFinaleBeforeTheSoundIsReadyIsHeard_data()
    {
        QTest::addColumn<bool>("begun");
        // Before the thread that makes the sound ready has begun, and once it has (it is then
        // mostly still at work; on a quick machine it may just be done).
        QTest::newRow("at once") << false;
        QTest::newRow("while the sound is being made") << true;
    }

    void aFinaleBeforeTheSoundIsReadyIsHeard()
    {
        QFETCH(bool, begun);
        QVERIFY(qEnvironmentVariableIsSet("PULSE_SERVER")); // run under with-pulse
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ContestState state;
        QVERIFY(WriteTuneFile(state, dir.path() + QLatin1Char('/')));
        const std::string tune = QFile::encodeName(dir.filePath(TuneFileName)).toStdString();
        FluidSound sound(defaultFluidPlayerOptions());

        // The contest ends as soon as the game window is shown: the finale asks for its player
        // before the sound is ready.
        sound.prepare(tune);
        if (begun)
            QVERIFY(test::waitUntil(soundThreadRuns, 60000));
        const std::shared_ptr<MediaControl> control = sound.createPlayer();
        QVERIFY(control);
        const test::Player finale{control, queryInterface<MediaPosition>(control),
                                  queryInterface<BasicAudio>(control)};
        QVERIFY(finale.control->RenderFile(tune));
        QVERIFY(finale.control->Run());
        // Heard within the tune's length of the sink's sound (it begins with a rest).
        double level = 0.0;
        for (int heard = 0;
             heard < static_cast<int>(finale.duration() * 1000) && level <= test::kAudible;
             heard += 300)
            level = test::soundLevel(300);
        QVERIFY2(level > test::kAudible, qPrintable(QString::number(level)));
        QVERIFY(finale.control->Stop());

        // What was under way is dropped, not kept for a later finale; the next contest has its
        // sound made ready again.
        QVERIFY(!sound.waitUntilReady());
        QVERIFY(sound.readySoundFont().empty());
        sound.prepare(tune);
        QVERIFY(sound.waitUntilReady());
        QVERIFY(!sound.readySoundFont().empty());
    }
};

VORLEN_WIDGET_TEST_MAIN(TestSoundFontChoice)
#include "test_sound_font_choice.moc"
