// How sure a timed value is: the uncertainties of the two changes of the
// mat that bound it add up (as the loop takes them, with the ready moment
// of the debounce wait), the height's follows from the flight time's, and a
// value above the limit is doubtful.
#include "replay.h"
#include "uncertainty.h"

#include <QLocale>
#include <QTest>

using Change = std::tuple<bool, double, double>; // pressed, stamp (ms), uncertainty (ms)

namespace {

constexpr qint64 ns(double ms)
{
    return qint64(ms * 1e6 + (ms >= 0 ? 0.5 : -0.5));
}

MatRecord recordOf(const QList<Change>& changes)
{
    MatRecord record;
    record.initialPressed = false;
    record.startNs = 0;
    for (const auto& [pressed, at, uncertainty] : changes)
        record.changes.push_back({pressed, ns(at), ns(uncertainty)});
    record.seenUntilNs = record.changes.empty() ? 0 : record.changes.back().tNs;
    return record;
}

} // namespace

class TestUncertainty : public QObject
{
    Q_OBJECT
private slots:
    // A free jump (debounce 100 ms): contact from the first press to the
    // take-off, flight from the take-off to the landing.
    void edgesAddUp_data()
    {
        QTest::addColumn<QList<Change>>("changes");
        QTest::addColumn<double>("contactMs");
        QTest::addColumn<double>("flightMs");

        QTest::newRow("each change seen late")
            << QList<Change>{{true, 100, 0.3}, {false, 300, 0.5}, {true, 800, 100.5}} << 0.8
            << 101.0;
        QTest::newRow("stamps without uncertainty")
            << QList<Change>{{true, 100, 0}, {false, 300, 0}, {true, 800, 0}} << 0.0 << 0.0;
        // Released within the debounce wait: taken at its end, exactly.
        QTest::newRow("taken at the end of the wait")
            << QList<Change>{{true, 100, 0.2}, {false, 150, 4}, {true, 700, 1}} << 0.2 << 1.0;
        // Seen 10 ms after the wait ended, maybe 30 ms late: the rule's
        // time lies between the end of the wait and the stamp.
        QTest::newRow("seen late across the end of the wait")
            << QList<Change>{{true, 100, 0}, {false, 210, 30}, {true, 700, 2}} << 10.0 << 12.0;
    }
    void edgesAddUp()
    {
        QFETCH(QList<Change>, changes);
        QFETCH(double, contactMs);
        QFETCH(double, flightMs);
        const std::optional<SingleJumpResults> jump =
            ReplaySingleJump(recordOf(changes), JumpKind::Free, 100);
        QVERIFY(jump && jump->complete);
        QCOMPARE(jump->contactUncertaintyNs, ns(contactMs));
        QCOMPARE(jump->flightUncertaintyNs, ns(flightMs));
    }

    void heightFollowsTheFlightTime_data()
    {
        QTest::addColumn<double>("flight");
        QTest::addColumn<qint64>("uncertaintyNs");
        QTest::addColumn<double>("heightCm");
        // h = 0,5² · 981 / 8 = 30,656 25 cm; dh = 2 · h · dt / t.
        QTest::newRow("100,5 ms late at 500 ms") << 0.5 << ns(100.5) << 12.323812;
        QTest::newRow("0,12 ms at 500 ms") << 0.5 << ns(0.12) << 0.014715;
        QTest::newRow("exact") << 0.5 << qint64(0) << 0.0;
        QTest::newRow("unknown") << 0.5 << qint64(-1) << -1.0;
    }
    void heightFollowsTheFlightTime()
    {
        QFETCH(double, flight);
        QFETCH(qint64, uncertaintyNs);
        QFETCH(double, heightCm);
        QVERIFY2(qAbs(HeightUncertaintyCm(flight, uncertaintyNs) - heightCm) < 1e-6,
                 qPrintable(QString::number(HeightUncertaintyCm(flight, uncertaintyNs), 'f', 6)));
    }

    void doubtfulAboveTheLimit_data()
    {
        QTest::addColumn<qint64>("uncertaintyNs");
        QTest::addColumn<int>("limitUs");
        QTest::addColumn<bool>("doubtful");
        QTest::newRow("at the limit") << ns(1) << 1000 << false;
        QTest::newRow("just above") << ns(1) + 1 << 1000 << true;
        QTest::newRow("read pause of 100,5 ms") << ns(100.5) << 20'000 << true;
        QTest::newRow("unknown") << qint64(-1) << 500 << false;
    }
    void doubtfulAboveTheLimit()
    {
        QFETCH(qint64, uncertaintyNs);
        QFETCH(int, limitUs);
        QFETCH(bool, doubtful);
        QCOMPARE(IsDoubtful(uncertaintyNs, limitUs), doubtful);
    }

    void textInTheLocale_data()
    {
        QTest::addColumn<qint64>("uncertaintyNs");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("German, long")
            << ns(100.5) << QStringLiteral("de_DE") << QStringLiteral("±100,5 ms");
        QTest::newRow("German, short")
            << ns(0.12) << QStringLiteral("de_DE") << QStringLiteral("±0,12 ms");
        QTest::newRow("English") << ns(0.12) << QStringLiteral("en_US")
                                 << QStringLiteral("±0.12 ms");
        QTest::newRow("thousands without separator")
            << ns(1234.5) << QStringLiteral("de_DE") << QStringLiteral("±1234,5 ms");
    }
    void textInTheLocale()
    {
        QFETCH(qint64, uncertaintyNs);
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QCOMPARE(UncertaintyText(uncertaintyNs, QLocale(locale)), text);
    }
};

QTEST_GUILESS_MAIN(TestUncertainty)
#include "test_uncertainty.moc"
