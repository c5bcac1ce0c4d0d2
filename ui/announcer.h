// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tells assistive tools a message that nothing the player's focus meets would tell them: the
// result of a throw when the turn stays with the player who threw, or the end of a contest.
// Nothing on the screen changes.
//
// Where Qt can send an announcement (QAccessibleAnnouncementEvent), the message is sent as one.
// Where it cannot, the message is a notification that appears to assistive tools: an unpainted
// control of the window, of the notification role, shown with the message as its name, the way
// a desktop's own notifications appear to a screen reader.

#include <QString>
#include <QWidget>

namespace vorlen {

class Announcer
{
public:
    explicit Announcer(QWidget* window);
    void announce(const QString& message);

    // The control that carries the message where Qt sends no announcements; null where it does.
    QWidget* notice() const { return m_notice; }

private:
    QWidget* m_window;
    QWidget* m_notice = nullptr;
};

} // namespace vorlen
