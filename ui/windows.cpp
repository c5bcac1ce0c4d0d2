// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/windows.h"

#include "ui/controls.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QScreen>

#include <algorithm>

namespace vorlen {

namespace {

const char* const GameWindow = "vorlenGameWindow";
const char* const Notification = "vorlenNotification";

// A die, a lamp or the logo: a picture to assistive tools. The face pictures the dice are
// copied from lie outside the window, where no player sees them, and are not reported as shown.
class PictureAccessible : public QAccessibleWidget
{
public:
    explicit PictureAccessible(QWidget* picture) : QAccessibleWidget(picture, QAccessible::Graphic)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->visibleRegion().isEmpty())
            state.invisible = true;
        return state;
    }
};

// Qt tells assistive tools that a plain widget is a "client" area, which the desktop's
// accessibility bus calls a filler: the game's two windows are frames, its pictures images.
QAccessibleInterface* windowAccessible(const QString&, QObject* object)
{
    if (object->property(GameWindow).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    if (object->property(Notification).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    if (qobject_cast<PictureBox*>(object) || qobject_cast<Image*>(object))
        return new PictureAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

class FirstShowCentring : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (QScreen* screen = window->screen()) {
            QRect frame(QPoint(0, 0), window->size());
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
        deleteLater();
        window->removeEventFilter(this);
        return false;
    }
};

} // namespace

void installWindowAccessibility(QWidget* window)
{
    window->setProperty(GameWindow, true);
    static const bool installed = [] {
        QAccessible::installFactory(&windowAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void markAsNotification(QWidget* control)
{
    control->setProperty(Notification, true);
}

void centreOnFirstShow(QWidget* window)
{
    window->installEventFilter(new FirstShowCentring(window));
}

QPoint besideOrCentred(const QRect& beside, const QSize& frameSize, const QRect& available)
{
    QRect frame(QPoint(0, 0), frameSize);
    const int top = std::max(available.top(),
                             std::min(beside.top(), available.bottom() + 1 - frameSize.height()));
    if (beside.right() + frameSize.width() <= available.right())
        return QPoint(beside.right() + 1, top);
    if (beside.left() - frameSize.width() >= available.left())
        return QPoint(beside.left() - frameSize.width(), top);
    frame.moveCenter(available.center());
    return frame.topLeft();
}

} // namespace vorlen
