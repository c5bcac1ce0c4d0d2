#pragma once

// The title window: the picture with the rules and the points table, and "Till spel".

#include "ui/controls.h"
#include "ui/picture.h"

#include <QWidget>

namespace vorlen {

class TitleForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize InnerSize{480, 433};

    TitleForm();
    PushButton* NoOption() const { return m_noOption; }

signals:
    void noOptionClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void clearNetWindowName();

    Picture m_picture;
    PushButton* m_noOption;
    bool m_centred = false;
};

} // namespace vorlen
