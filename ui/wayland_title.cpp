// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/wayland_title.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include "xdg-shell-client-protocol.h"

namespace vorlen {

namespace {

// The window's top-level role object, which Qt's xdg-shell support hands out by this name; null
// while the window is hidden or under another shell.
xdg_toplevel* toplevelOf(QWindow* window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native)
        return nullptr;
    return static_cast<xdg_toplevel*>(
        native->nativeResourceForWindow(QByteArrayLiteral("xdg_toplevel"), window));
}

// Qt makes a new top-level role object each time the window is shown, and gives it the
// program's name as its title. The empty title follows on the first expose, before the window's
// first picture is committed: the compositor shows the window only from that picture on, so
// nobody sees another name, and a request queued here goes out with that picture.
class EmptyTitle : public QObject
{
public:
    static constexpr const char* Name = "vorlen-empty-title";

    explicit EmptyTitle(QWindow* window) : QObject(window) { setObjectName(QLatin1String(Name)); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            m_sent = false;
        } else if (event->type() == QEvent::Expose && !m_sent) {
            if (xdg_toplevel* toplevel = toplevelOf(static_cast<QWindow*>(watched))) {
                xdg_toplevel_set_title(toplevel, "");
                m_sent = true;
            }
        }
        return false;
    }

private:
    bool m_sent = false;
};

} // namespace

void keepWaylandTitleEmpty(QWindow* window)
{
    // Found by name: without a meta-object of its own, a search by type would take any child.
    if (!window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
        window->findChild<QObject*>(QLatin1String(EmptyTitle::Name), Qt::FindDirectChildrenOnly))
        return;
    window->installEventFilter(new EmptyTitle(window));
}

} // namespace vorlen
