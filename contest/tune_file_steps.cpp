// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/tune_file_steps.h"

#include "tune/carried_tune.h"
#include "tune/tune_chunks.h"
#include "tune/tune_file.h"

#include <QDir>

#include <algorithm>
#include <stdexcept>

namespace vorlen {

namespace {

// Keeps the user's copy equal to the tune the program carries: a copy that differs (cut short
// by a crash of an older build, damaged, or an earlier version of the tune) is replaced whole.
// Only a regular file of our own is replaced; a link is the user's own choice and is read as
// what it leads to, and anything else is left alone, so the finale then has no tune.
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

void PutHexBytes(ContestState& state, std::int16_t& position, const QString& text)
{
    if (position < 1)
        throw std::out_of_range("tune buffer position");
    // A character beyond Latin-1 becomes '?', which is no hex digit either.
    const QByteArray digits = text.toLatin1();
    position = static_cast<std::int16_t>(
        1 + decodeHex(std::string_view(digits.constData(), std::size_t(digits.size())),
                      state.TuneBuffer, std::size_t(position - 1)));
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

// The tune-file step, by what stands at the tune's name: a regular file (or a link to one) is
// the tune and is left as it is; nothing at all means the tune is written there, without
// replacing anything that appears meanwhile; anything else means the folder is taken, and the
// tune is kept with the user, as when the program's folder cannot be written.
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
