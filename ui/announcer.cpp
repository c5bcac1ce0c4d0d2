// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/announcer.h"

#include "ui/windows.h"

#include <QAccessible>
#if __has_include(<QAccessibleAnnouncementEvent>)
#include <QAccessibleAnnouncementEvent>
#define VORLEN_QT_ANNOUNCES 1
#else
#define VORLEN_QT_ANNOUNCES 0
#endif

namespace vorlen {

Announcer::Announcer(QWidget* window) : QObject(window), m_window(window)
{
#if !VORLEN_QT_ANNOUNCES
    // Marked before it joins the window: assistive tools may ask for it as soon as it does,
    // and Qt keeps what it answered them first. No size and no input: a player never meets
    // it, and it draws nothing.
    m_notice = new QWidget;
    markAsNotification(m_notice);
    m_notice->setParent(window);
    m_notice->setGeometry(0, 0, 0, 0);
    m_notice->setFocusPolicy(Qt::NoFocus);
    m_notice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->hide();
#endif
}

void Announcer::announce(const QString& message)
{
#if VORLEN_QT_ANNOUNCES
    QAccessibleAnnouncementEvent event(m_window, message);
    QAccessible::updateAccessibility(&event);
#else
    // Each message is a notification of its own: the last one goes before the next appears.
    m_notice->hide();
    m_notice->setAccessibleName(message);
    m_notice->show();
#endif
    emit announced(message);
}

} // namespace vorlen
