// SPDX-License-Identifier: GPL-3.0-or-later
#include "tune/tune_file.h"

#include "tune/tune_chunks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vorlen {

namespace {

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

Entry lookAtTune(const QString& path)
{
    return lookAt(localPath(path));
}

bool holdsTune(const QString& path)
{
    const Entry entry = lookAtTune(path);
    return entry == Entry::File || entry == Entry::LinkToFile;
}

bool writeTuneBytes(const QString& directory, std::span<const std::uint8_t> bytes,
                    Existing existing)
{
    return writeFileAtomically(localPath(directory), localPath(TuneFileName), bytes.data(),
                               bytes.size(), existing);
}

std::optional<std::vector<std::uint8_t>> readTuneBytes(const QString& path)
{
    return readRegularFile(localPath(path), TuneFileSize);
}

QString userTuneDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir::toNativeSeparators(dir) + QDir::separator();
}

QString tuneFilePath(const QString& appDir)
{
    const QString own = appDir + TuneFileName;
    if (holdsTune(own))
        return own;
    const QString user = userTuneDirectory() + TuneFileName;
    return holdsTune(user) ? user : own;
}

// An installed game is told from one run where it was built by its data folder, found at the
// same place relative to the program as the install rules put it. Nothing is compiled in that
// differs between the two (the program is the same file in both places, and the build folder's
// path never enters it, so the install stays relocatable and the build reproducible), and a
// build folder never holds that folder: the build writes its tune elsewhere. The folder alone
// decides, not the tune in it, so that an installed program whose tune was deleted still never
// writes next to the program in a system folder.
QString programFolder(const QString& executableDir)
{
    const QString data =
        QDir::cleanPath(QDir(executableDir).filePath(QStringLiteral(VORLEN_DATA_FROM_PROGRAM)));
    return QFileInfo(data).isDir() ? data : executableDir;
}

} // namespace vorlen
