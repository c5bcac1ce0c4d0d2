// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/program.h"

#include "app/settings.h"

namespace vorlen {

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
    sound->setChecked(soundChoice());
    QObject::connect(sound, &QAction::toggled, sound, &keepSoundChoice);
    m_procedures = new ArenaProcedures(m_state, *m_arena, m_services);
    m_procedures->Form_Load();
}

} // namespace vorlen
