// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/tune_file_steps.h"

#include "tune/tune_chunks.h"
#include "tune/tune_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace vorlen {

namespace {

// Keeps the user's copy equal to the tune the program carries: a copy that differs (cut short
// by a crash of an older build, damaged, or an earlier version of the tune) is replaced whole.
// Only a regular file of our own is replaced; a link is the user's own choice and is read as
// what it leads to, and anything else is left alone, so the finale then has no tune. Between the
// look and the rename only the user's own programs could swap the entry, and the rename would
// still replace the entry itself, never what a link points at.
void keepUserCopy(ContestState& state, const QString& userDir)
{
    const QString path = userDir + TuneFileName;
    switch (lookAtTune(path)) {
    case Entry::Missing:
        WriteTuneFile(state, userDir, Existing::Keep);
        return;
    case Entry::File: {
        DecodeTune(state);
        const auto copy = readTuneBytes(path);
        if (copy && std::equal(copy->begin(), copy->end(), state.TuneBuffer.begin(),
                               state.TuneBuffer.end()))
            return;
        WriteTuneFile(state, userDir, Existing::Replace); // if it fails, the old copy stays
        return;
    }
    case Entry::LinkToFile:
    case Entry::Other:
        return;
    }
}

} // namespace

Flag FileExists(const QString& path)
{
    if (path.isEmpty())
        return False;
    return holdsTune(path) && !QFileInfo(path).isHidden() ? True : False;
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

void DecodeTune(ContestState& state)
{
    state.TuneBuffer.fill(0);
    for (int k = 0; k < TuneChunkCount; ++k) {
        auto position = static_cast<std::int16_t>(10 * k + 1);
        PutHexBytes(state, position,
                    QString::fromLatin1(TuneChunks[k].data(),
                                        static_cast<qsizetype>(TuneChunks[k].size())));
    }
}

bool WriteTuneFile(ContestState& state, const QString& directory, Existing existing)
{
    DecodeTune(state);
    return writeTuneBytes(directory, state.TuneBuffer, existing);
}

// The tune-file step. Its existence check is not a plain "the file exists": such a check says
// yes to a folder, a FIFO or a device of that name and no to a dangling link, and writing the
// tune would then follow the link, create its target, or replace a device node. So the entry
// at the name is looked at itself: a regular file (or a link to one) is the tune and is left
// as it is; nothing at all means the tune is written there, without replacing anything that
// appears meanwhile; anything else means the folder is taken, and the tune is kept with the
// user, as when the program's folder cannot be written.
void provideTuneFile(ContestState& state)
{
    switch (lookAtTune(state.AppDir + TuneFileName)) {
    case Entry::File:
    case Entry::LinkToFile:
        return;
    case Entry::Missing:
        if (WriteTuneFile(state, state.AppDir, Existing::Keep))
            return;
        break; // the program's folder is not ours to write
    case Entry::Other:
        break;
    }
    const QString userDir = userTuneDirectory();
    QDir().mkpath(userDir);
    keepUserCopy(state, userDir); // if this fails too, the finale simply has no tune
}

} // namespace vorlen
