// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include "app/command_line.h"
#include "app/settings.h"
#include "tune/sound_fonts.h"
#include "tune/tune_file.h"

namespace vorlen {

Program::Program(Services services) : m_services(std::move(services)) {}

Program::~Program() = default;

void Program::start()
{
    m_title = std::make_unique<TitleForm>();
    QObject::connect(m_title.get(), &TitleForm::noOptionClicked, m_title.get(),
                     [this] { NoOption_Click(); });
    QObject::connect(m_title.get(), &TitleForm::rulesAsked, m_title.get(), [this] { showRules(); });
    m_title->show();
    m_services.random.seed(secondsSinceMidnight());
}

void Program::NoOption_Click()
{
    if (m_arena)
        return;
    m_title->hide(); // for good: nothing shows the title window again
    m_arena = std::make_unique<DiceArena>();
    // The sound switch keeps the player's last choice; it is on until they turn it off.
    QAction* sound = m_arena->soundSwitch();
    sound->setChecked(soundChoice());
    QObject::connect(sound, &QAction::toggled, sound, [this](bool on) {
        keepSoundChoice(on);
        if (on)
            prepareSound();
        else if (m_services.releaseSound)
            m_services.releaseSound();
    });
    QObject::connect(m_arena.get(), &DiceArena::rulesAsked, m_arena.get(), [this] { showRules(); });
    QObject::connect(m_arena.get(), &DiceArena::aboutAsked, m_arena.get(), [this] { showAbout(); });
    m_procedures = new ArenaProcedures(m_state, *m_arena, m_services);
    m_procedures->Form_Load();
    // The sound libraries are loaded now, while the player sets up a contest, so that the
    // finale need not wait for them; the title window never had them.
    if (sound->isChecked())
        prepareSound();
}

void Program::prepareSound()
{
    if (m_services.prepareSound)
        m_services.prepareSound(tuneFilePath(m_state.AppDir));
}

// Made when first asked for, so that the start of the program stays light.
void Program::showRules()
{
    if (!m_rules) {
        m_rules = std::make_unique<RulesWindow>();
        keepAtHand(*m_rules);
    }
    m_rules->bringUp();
}

void Program::showAbout()
{
    if (!m_about) {
        m_about = std::make_unique<AboutBox>(programVersion());
        keepAtHand(*m_about);
    }
    // Looked up on every opening, by the player's own choice: a SoundFont installed meanwhile is
    // the one the tune gets.
    m_about->setSoundFont(QString::fromStdString(soundFontOnDisk()));
    m_about->bringUp();
}

void Program::keepAtHand(HandWindow& window)
{
    QObject::connect(&window, &HandWindow::rulesAsked, &window, [this] { showRules(); });
    QObject::connect(&window, &HandWindow::quitAsked, &window, [this] { quit(); });
}

void Program::quit()
{
    if (m_arena)
        m_arena->quitAction()->trigger();
    else
        m_title->close();
}

} // namespace vorlen
