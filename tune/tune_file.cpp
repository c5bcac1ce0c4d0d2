#include "tune/tune_file.h"

#include "tune/tune_chunks.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace vorlen {

Flag FileExists(const QString& path)
{
    if (path.isEmpty())
        return False;
    const QFileInfo info(path);
    return info.isFile() && !info.isHidden() ? True : False;
}

void PutHexBytes(ContestState& state, std::int16_t& position, const QString& text)
{
    const auto n = static_cast<std::int16_t>(text.size());
    for (int i = 1; i <= n; i += 2) {
        const QString digits = text.mid(i - 1, 2);
        bool ok = false;
        const int value = digits.toInt(&ok, 16);
        if (!ok || value < 0 || value > 255)
            throw std::invalid_argument("bad hex digits in the tune table");
        if (position < 1 || position > TuneFileSize)
            throw std::out_of_range("tune buffer position");
        state.TuneBuffer[position - 1] = static_cast<unsigned char>(value);
        ++position;
    }
}

bool WriteTuneFile(ContestState& state, const QString& directory)
{
    state.TuneBuffer.fill(0);
    for (int k = 0; k < TuneChunkCount; ++k) {
        auto position = static_cast<std::int16_t>(10 * k + 1);
        PutHexBytes(state, position, QString::fromLatin1(TuneChunks[k].data(),
                                                         static_cast<qsizetype>(TuneChunks[k].size())));
    }
    QSaveFile file(directory + TuneFileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto* bytes = reinterpret_cast<const char*>(state.TuneBuffer.data());
    if (file.write(bytes, TuneFileSize) != TuneFileSize) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString userTuneDirectory()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir::toNativeSeparators(dir) + QDir::separator();
}

void provideTuneFile(ContestState& state)
{
    if (FileExists(state.AppDir + TuneFileName) == True)
        return;
    if (WriteTuneFile(state, state.AppDir))
        return;
    // The program's directory is not ours to write: keep the tune with the user instead.
    const QString userDir = userTuneDirectory();
    if (FileExists(userDir + TuneFileName) == True)
        return;
    QDir().mkpath(userDir);
    WriteTuneFile(state, userDir); // if this fails too, the finale simply has no tune
}

QString tuneFilePath(const QString& appDir)
{
    const QString own = appDir + TuneFileName;
    if (FileExists(own) == True)
        return own;
    const QString user = userTuneDirectory() + TuneFileName;
    return FileExists(user) == True ? user : own;
}

} // namespace vorlen
