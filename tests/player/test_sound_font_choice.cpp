// SPDX-License-Identifier: GPL-3.0-or-later
// "Om Vorlen" names the SoundFont the finale's player plays, on this desktop as it is (Debian's
// sf2 and sf3 General MIDI fonts side by side, where each form has a default of its own): the
// game's window made the sound ready with the real player, the box opened from the game
// window, and the tune then played with what was made ready.

#include "app/program.h"
#include "tests/support/scripted_random.h"
#include "tests/support/widget_test_main.h"
#include "tune/fluid_player.h"
#include "tune/sound_fonts.h"
#include "tune/tune_file.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vorlen;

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
};

VORLEN_WIDGET_TEST_MAIN(TestSoundFontChoice)
#include "test_sound_font_choice.moc"
