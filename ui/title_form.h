// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The title window: the picture with the rules and the points table, and "Till spel".

#include "ui/controls.h"
#include "ui/picture.h"

#include <QWidget>

#include <cstdint>

namespace vorlen {

class TitleForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize InnerSize{480, 433};

    TitleForm();
    ~TitleForm() override;
    PushButton* NoOption() const { return m_noOption; }

    // The window's first words, "Till spel", and their font, as the window has them.
    static QString firstWords();
    static QFont wordsFont();

    // The title picture, with the rules and the points table.
    static Picture picture();

    // What the title picture says, as text: the seven rules lines, then the points table, one
    // row a line ("3 st 6:or = 300 poäng"). Read from the same file the picture is drawn from.
    static QString pictureText();

signals:
    void noOptionClicked();
    // F1: the rules in a window of their own.
    void rulesAsked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void clearNetWindowName();

    // The display's name for _NET_WM_NAME, asked for as the window is made and taken when it
    // is first shown, so that showing it never waits for the answer.
    unsigned int m_nameAtomRequest = 0;
    std::uint32_t m_nameAtom = 0;

    Picture m_picture;
    PushButton* m_noOption;
};

} // namespace vorlen
