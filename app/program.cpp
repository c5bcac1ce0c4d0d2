// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include <QCoreApplication>
#include <QSettings>

namespace vorlen {

namespace {

const QString SoundKey = QStringLiteral("sound");

// The player's settings file, named after the program alone (~/.config/vorlen.conf): an
// organisation name would also move the user's data folder, where the tune may be kept.
QSettings settingsFile()
{
    return QSettings(QSettings::UserScope, QCoreApplication::applicationName());
}

} // namespace

Program::Program(Services services) : m_services(std::move(services)) {}

Program::~Program() = default;

void Program::start()
{
    m_title = std::make_unique<TitleForm>();
    QObject::connect(m_title.get(), &TitleForm::noOptionClicked, m_title.get(),
                     [this] { NoOption_Click(); });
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
    sound->setChecked(settingsFile().value(SoundKey, true).toBool());
    QObject::connect(sound, &QAction::toggled, sound, [this](bool on) {
        settingsFile().setValue(SoundKey, on);
        if (on)
            prepareSound();
    });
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
        m_services.prepareSound();
}

} // namespace vorlen
