// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/focus_teller.h"

#include <QApplication>
#include <QWidget>

namespace vorlen {

FocusTeller::FocusTeller(QObject* parent) : QObject(parent)
{
    QAccessible::installActivationObserver(this);
}

FocusTeller::~FocusTeller()
{
    QAccessible::removeActivationObserver(this);
}

void FocusTeller::accessibilityActiveChanged(bool active)
{
    if (!active)
        return;
    // The bridge says it is active before it has made its link: the focus is told once it has.
    QMetaObject::invokeMethod(
        this,
        [] {
            if (QWidget* focus = QApplication::focusWidget()) {
                QAccessibleEvent told(focus, QAccessible::Focus);
                QAccessible::updateAccessibility(&told);
            }
        },
        Qt::QueuedConnection);
}

} // namespace vorlen
