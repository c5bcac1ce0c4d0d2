#include "contest/rules.h"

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

} // namespace vorlen
