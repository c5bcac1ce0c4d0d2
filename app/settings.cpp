// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace vorlen {

namespace {

const QString SoundKey = QStringLiteral("sound");

// The settings, or null when something other than a regular file stands in their place. A new
// file is made where there is none; QSettings reads through a link and writes to its target.
std::unique_ptr<QSettings> openSettings()
{
    const QString path = settingsPath();
    const QFileInfo entry(path);
    if (path.isEmpty() || (entry.exists() && !entry.isFile()))
        return nullptr;
    // The same format and place as QSettings' own user scope on this system, without its
    // system-wide fallbacks, which the game has no use for.
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace

QString settingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QCoreApplication::applicationName() +
           QStringLiteral(".conf");
}

bool soundChoice()
{
    const std::unique_ptr<QSettings> settings = openSettings();
    return settings ? settings->value(SoundKey, true).toBool() : true;
}

void keepSoundChoice(bool on)
{
    if (const std::unique_ptr<QSettings> settings = openSettings())
        settings->setValue(SoundKey, on);
}

} // namespace vorlen
