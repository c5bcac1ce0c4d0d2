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

#include <QObject>
#include <QString>
#include <QWidget>

namespace vorlen {

class Announcer : public QObject
{
    Q_OBJECT
public:
    // Lives as long as window, whose child it is.
    explicit Announcer(QWidget* window);
    void announce(const QString& message);

signals:
    // A message has been told, as it was told.
    void announced(const QString& message);

private:
    QWidget* m_window;
    QWidget* m_notice = nullptr;
};

} // namespace vorlen
