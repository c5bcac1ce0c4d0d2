// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The desktop's accessibility bridge links the program to a screen reader a moment after the
// program starts. On a busy desktop one of its windows may have become active before that: the
// bridge never tells that activation, and the screen reader said nothing of the window the
// player was in until the focus moved. Once the link is up, the control that has the focus is
// told to it.

#include <QAccessible>
#include <QObject>

namespace vorlen {

class FocusTeller : public QObject, public QAccessible::ActivationObserver
{
public:
    // Lives as long as parent (the application).
    explicit FocusTeller(QObject* parent);
    ~FocusTeller() override;
    FocusTeller(const FocusTeller&) = delete;
    FocusTeller& operator=(const FocusTeller&) = delete;

    void accessibilityActiveChanged(bool active) override;
};

} // namespace vorlen
