// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/rules.h"

#include <QTest>

using namespace vorlen;

// Registers std::vector<int> so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::vector<int>)

class RulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Both tables are indexed by how many of six dice show that face, 0 to 6; three ones give 200
    // against three sixes 300, and four give 500 against 1000.
    void scoreTablesDifferOnlyAtThreeAndFour()
    {
        ContestState state;
        InitScoreTables(state);
        const PerPlayer<std::int16_t> ones{0, 10, 50, 200, 500, 2000, 3000};
        const PerPlayer<std::int16_t> sixes{0, 10, 50, 300, 1000, 2000, 3000};
        QCOMPARE(state.OnesTable, ones);
        QCOMPARE(state.SixesTable, sixes);
    }

    // As the row names show, r is mapped to 1 + 6r and rounded half to even: r = 1/12 gives 1.5,
    // hence 2, and r = 0.92 gives 6.52, hence 7, so faces run from 1 to 7.
    void faceLaw_data()
    {
        QTest::addColumn<double>("r");
        QTest::addColumn<int>("face");
        QTest::newRow("zero") << 0.0 << 1;
        QTest::newRow("1.48") << 0.08 << 1;
        QTest::newRow("1.5 goes to even 2") << 1.0 / 12 << 2;
        QTest::newRow("2.5 goes to even 2") << 0.25 << 2;
        QTest::newRow("just above 2.5") << std::nextafter(0.25, 1.0) << 3;
        QTest::newRow("3.5 goes to even 4") << 5.0 / 12 << 4;
        QTest::newRow("4.5 goes to even 4") << 7.0 / 12 << 4;
        QTest::newRow("5.5 goes to even 6") << 0.75 << 6;
        QTest::newRow("6.5 goes to even 6") << 11.0 / 12 << 6;
        QTest::newRow("6.52 is a 7") << 0.92 << 7;
        QTest::newRow("largest r") << std::nextafter(1.0, 0.0) << 7;
    }

    void faceLaw()
    {
        QFETCH(double, r);
        QFETCH(int, face);
        QCOMPARE(int(drawFace(r)), face);
    }

    // On the 1 + 6r scale, faces 1 and 7 each cover half a unit, [1, 1.5) and [6.5, 7), and faces
    // 2 to 6 a whole unit; 132000 steps give 22000 per unit and 11000 per half. Index 0 of counts
    // is never hit.
    void faceLawWeightsOneToTwo()
    {
        // Over an even grid of r, face 1 comes up half as often as each other face.
        std::array<int, 8> counts{};
        const int steps = 132000;
        for (int k = 0; k < steps; ++k)
            ++counts[drawFace((k + 0.5) / steps)];
        QCOMPARE(counts[1], 11000);
        for (int face = 2; face <= 6; ++face)
            QCOMPARE(counts[face], 22000);
        QCOMPARE(counts[7], 11000);
    }

    // Points are OnesTable[count of ones] plus SixesTable[count of sixes]: two ones and one six
    // give 50 + 10 = 60.
    void throwPoints_data()
    {
        QTest::addColumn<std::vector<int>>("faces");
        QTest::addColumn<int>("points");
        QTest::newRow("two ones, one six") << std::vector{1, 3, 1, 6, 4, 2} << 60;
        QTest::newRow("nothing scores") << std::vector{2, 3, 4, 5, 2, 3} << 0;
        QTest::newRow("three sixes, one one") << std::vector{6, 6, 6, 1, 5, 5} << 310;
        QTest::newRow("five ones, one six") << std::vector{1, 1, 1, 1, 1, 6} << 2010;
        QTest::newRow("six ones") << std::vector{1, 1, 1, 1, 1, 1} << 3000;
        QTest::newRow("six sixes") << std::vector{6, 6, 6, 6, 6, 6} << 3000;
        QTest::newRow("three ones") << std::vector{1, 1, 1, 2, 3, 4} << 200;
        QTest::newRow("four sixes") << std::vector{6, 6, 6, 6, 3, 4} << 1000;
        QTest::newRow("four ones") << std::vector{1, 1, 1, 1, 3, 4} << 500;
    }

    void throwPoints()
    {
        QFETCH(std::vector<int>, faces);
        QFETCH(int, points);
        ContestState state;
        InitScoreTables(state);
        const auto ones = int(std::count(faces.begin(), faces.end(), 1));
        const auto sixes = int(std::count(faces.begin(), faces.end(), 6));
        QCOMPARE(int(vorlen::throwPoints(state, ones, sixes)), points);
    }

    // Lines read rank, a dot, two spaces, name, three spaces, total and " poäng"; as the first two
    // rows show, the order among equal totals depends on where the players sit.
    void standingsOrder_data()
    {
        QTest::addColumn<std::vector<int>>("totals");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("later player above an equal earlier one")
            << std::vector{100, 100, 200}
            << QStringList{"1.  C   200 poäng", "2.  B   100 poäng", "3.  A   100 poäng"};
        QTest::newRow("equal totals keep their order here")
            << std::vector{100, 200, 100}
            << QStringList{"1.  B   200 poäng", "2.  A   100 poäng", "3.  C   100 poäng"};
        QTest::newRow("two exchanges")
            << std::vector{40, 300, 120}
            << QStringList{"1.  B   300 poäng", "2.  C   120 poäng", "3.  A   40 poäng"};
        QTest::newRow("all zero") << std::vector{0, 0, 0}
                                  << QStringList{"1.  A   0 poäng", "2.  B   0 poäng",
                                                 "3.  C   0 poäng"};
        QTest::newRow("one player") << std::vector{3010} << QStringList{"1.  A   3010 poäng"};
        QTest::newRow("six players, winner last")
            << std::vector{10, 20, 30, 40, 50, 3000}
            << QStringList{"1.  F   3000 poäng", "2.  E   50 poäng", "3.  D   40 poäng",
                           "4.  C   30 poäng",   "5.  B   20 poäng", "6.  A   10 poäng"};
    }

    void standingsOrder()
    {
        QFETCH(std::vector<int>, totals);
        QFETCH(QStringList, lines);
        // Players are numbered from 1, so index 0 stays empty and totals[i] goes to scores[i + 1].
        PerPlayer<QString> names{"", "A", "B", "C", "D", "E", "F"};
        PerPlayer<std::int16_t> scores{};
        for (std::size_t i = 0; i < totals.size(); ++i)
            scores[i + 1] = static_cast<std::int16_t>(totals[i]);
        const auto ranks = rankStandings(names, scores, int(totals.size()));
        QStringList shown;
        for (std::size_t r = 0; r < ranks.size(); ++r)
            shown << standingsLine(int(r + 1), ranks[r].name, ranks[r].total);
        QCOMPARE(shown, lines);
    }

    // The name is inserted as typed: an empty name leaves five spaces between "2." and "0", and
    // markup and spaces pass through unchanged.
    void standingsLineKeepsNamesAsTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty name") << QString() << QStringLiteral("2.     0 poäng");
        QTest::newRow("markup") << QStringLiteral("<b>Åsa</b>")
                                << QStringLiteral("2.  <b>Åsa</b>   0 poäng");
        QTest::newRow("spaces kept")
            << QStringLiteral(" Bo ") << QStringLiteral("2.   Bo    0 poäng");
    }

    void standingsLineKeepsNamesAsTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, line);
        QCOMPARE(standingsLine(2, name, 0), line);
    }

    // The separator is added only when the path does not already end with it, so "/" and "C:\"
    // come back unchanged.
    void trailingSeparator_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("result");
        QTest::newRow("upper-case end") << "/opt/VORLEN" << QChar('/') << "/opt/VORLEN/";
        QTest::newRow("lower-case end") << "/opt/vorlen" << QChar('/') << "/opt/vorlen/";
        QTest::newRow("digit end") << "/opt/vorlen2" << QChar('/') << "/opt/vorlen2/";
        QTest::newRow("root") << "/" << QChar('/') << "/";
        QTest::newRow("drive root") << "C:\\" << QChar('\\') << "C:\\";
        QTest::newRow("drive folder") << "C:\\Spel" << QChar('\\') << "C:\\Spel\\";
    }

    void trailingSeparator()
    {
        QFETCH(QString, directory);
        QFETCH(QChar, separator);
        QFETCH(QString, result);
        QCOMPARE(withTrailingSeparator(directory, separator), result);
    }
};

QTEST_GUILESS_MAIN(RulesTest)
#include "test_rules.moc"
