// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/app_icon.h"

#include <QDirIterator>

namespace vorlen {

QIcon applicationIcon()
{
    QIcon icon;
    // One file per size, as the icon theme lays them out: :/icon/NxN/apps/<name>.png.
    QDirIterator sizes(QStringLiteral(":/icon"), {QStringLiteral("*.png")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}

} // namespace vorlen
