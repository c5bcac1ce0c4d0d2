// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/rules.h"

#include <QStringList>

#include <cmath>
#include <utility>

namespace vorlen {

void InitScoreTables(ContestState& state)
{
    static constexpr PerPlayer<std::int16_t> ones{0, 10, 50, 200, 500, 2000, 3000};
    static constexpr PerPlayer<std::int16_t> sixes{0, 10, 50, 300, 1000, 2000, 3000};
    state.OnesTable = ones;
    state.SixesTable = sixes;
}

std::int16_t drawFace(double r)
{
    // std::nearbyint rounds in the current mode, which is round-half-to-even unless someone
    // changed it; the game never does.
    return static_cast<std::int16_t>(std::nearbyint(r * 6 + 1));
}

std::int16_t throwPoints(const ContestState& state, int onesCount, int sixesCount)
{
    std::int16_t points = 0;
    if (onesCount != 0)
        points = state.OnesTable[onesCount];
    if (sixesCount != 0)
        points = static_cast<std::int16_t>(points + state.SixesTable[sixesCount]);
    return points;
}

QString withTrailingSeparator(const QString& directory, QChar separator)
{
    if (directory.endsWith(separator))
        return directory;
    return directory + separator;
}

std::vector<Standing> rankStandings(const PerPlayer<QString>& names,
                                    const PerPlayer<std::int16_t>& totals, int count)
{
    std::vector<Standing> ranks;
    ranks.reserve(count);
    for (int i = 1; i <= count; ++i)
        ranks.push_back({names[i], totals[i]});
    for (int i = 0; i + 1 < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (ranks[i].total < ranks[j].total)
                std::swap(ranks[i], ranks[j]);
        }
    }
    return ranks;
}

QString standingsLine(int rank, const QString& name, std::int16_t total)
{
    return QString::number(rank) + QStringLiteral(".  ") + name + QStringLiteral("   ") +
           QString::number(total) + QStringLiteral(" poäng");
}

namespace {

bool breaksTheLine(QChar c)
{
    const QChar::Category kind = c.category();
    return kind == QChar::Other_Control || kind == QChar::Separator_Line ||
           kind == QChar::Separator_Paragraph;
}

// The invisible controls that open or close an embedding, an override or an isolate. A name is
// shown in an isolate of its own; one of these inside it could close that isolate early and
// reorder the rest of the line. The Arabic letter mark is blanked with them: it can turn the
// direction of what stands around it. The marks that only lean one way (U+200E, U+200F) stay.
bool changesTheDirection(QChar c)
{
    switch (c.direction()) {
    case QChar::DirLRE:
    case QChar::DirRLE:
    case QChar::DirLRO:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return c.unicode() == 0x061C;
    }
}

} // namespace

QString oneLineName(const QString& typed)
{
    QString name = typed;
    for (QChar& c : name) {
        if (breaksTheLine(c) || changesTheDirection(c))
            c = QLatin1Char(' ');
    }
    if (name.size() > MaxNameLength)
        name.truncate(MaxNameLength);
    // A cut (here, or by the name field's own limit) never leaves half a character behind.
    if (!name.isEmpty() && name.back().isHighSurrogate())
        name.chop(1);
    return name;
}

QString dieName(int position, int face)
{
    static const char* const faceWords[] = {"etta", "tvåa", "trea", "fyra", "femma", "sexa"};
    QString name = QStringLiteral("Tärning ") + QString::number(position);
    if (face >= 1 && face <= 6)
        name += QStringLiteral(": ") + QString::fromUtf8(faceWords[face - 1]);
    return name;
}

QString throwSummary(const QString& name, int points, const std::array<std::int16_t, 6>& faces,
                     int total)
{
    QStringList shown;
    for (std::int16_t face : faces)
        shown << QString::number(face);
    return name + QStringLiteral(" fick ") + QString::number(points) + QStringLiteral(" poäng: ") +
           shown.join(QStringLiteral(", ")) + QStringLiteral(". Totalt ") + QString::number(total) +
           QLatin1Char('.');
}

QString contestEndSummary(const std::vector<Standing>& ranks)
{
    if (ranks.empty())
        return QStringLiteral("Tävlingen klar !");
    const Standing& winner = ranks.front();
    QString said = QStringLiteral("Tävlingen klar ! ") + winner.name +
                   QStringLiteral(" vann med ") + QString::number(winner.total) +
                   QStringLiteral(" poäng.");
    if (ranks.size() < 2)
        return said;
    said += QStringLiteral(" Resultatlista:");
    for (std::size_t r = 0; r < ranks.size(); ++r)
        said += QLatin1Char(' ') + standingsLine(int(r) + 1, ranks[r].name, ranks[r].total) +
                QLatin1Char('.');
    return said;
}

} // namespace vorlen
