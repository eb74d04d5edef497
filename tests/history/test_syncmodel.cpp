#include "historytestsupport.h"
#include "syncmodel.h"

#include <QTemporaryDir>
#include <QTest>

using namespace SyncModel;

// Three laptops and one club server worked by lists of steps: each list
// ends with every laptop equal to the server, nothing lost that no
// operation deleted, no deletion undone, and each mark and reason one
// that a correction gave. The fixed rows are crossings
// and races that once ended otherwise; the random rounds draw new lists.
//
// PLENVIK_SYNC_STEPS="sync A 0 0; ..." runs one list instead;
// PLENVIK_SYNC_ROUNDS=FIRST:COUNT and PLENVIK_SYNC_LENGTH=N choose the
// random rounds (bench/history/sync-model.sh runs many and shrinks a failure).
class TestSyncModel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_club = 0;

    QString runClub(const QList<Step>& steps)
    {
        ++m_club;
        QString error;
        const DatabaseTarget server =
            freshTestDatabase(QStringLiteral("model%1").arg(m_club), m_dir.path(), &error);
        if (!error.isEmpty())
            return error;
        const QString folder = m_dir.filePath(QStringLiteral("club%1").arg(m_club));
        QDir().mkpath(folder);
        return Club(server, folder).run(steps);
    }

private slots:
    void crossingsEndEqual_data()
    {
        QTest::addColumn<QString>("steps");
        // A creates Anna (X1) and Ben (X2) and measures Anna (m1); both sync.
        const QString setup =
            QStringLiteral("athlete A 0 0; athlete A 1 0; measure A 2 0; sync A 0 0; sync B 0 0; ");
        QTest::newRow("delete against merge")
            << setup + QStringLiteral("merge B 0 1; sync B 0 0; delete-athlete A 0 0; sync A 0 0");
        QTest::newRow("delete against move")
            << setup + QStringLiteral("move B 0 1; sync B 0 0; delete-athlete A 0 0; sync A 0 0");
        QTest::newRow("merge into a deleted athlete")
            << setup + QStringLiteral("delete-athlete B 1 0; sync B 0 0; merge A 0 1; sync A 0 0");
        QTest::newRow("crossing merges")
            << setup + QStringLiteral("merge A 0 1; merge B 1 0; sync A 0 0; sync B 0 0");
        const QString restore = QStringLiteral(
            "athlete A 0 0; measure A 1 0; sync A 0 0; sync B 0 0; dump A 0 0; %1; sync A 0 0; "
            "sync B 0 0; restore A 0 0; sync A 0 0; sync B 0 0");
        QTest::newRow("restore and rename") << restore.arg(QStringLiteral("rename A 0 3"));
        QTest::newRow("restore and correction") << restore.arg(QStringLiteral("invalid A 0 0"));
        QTest::newRow("move then delete on one laptop")
            << QStringLiteral("athlete A 0 0; athlete A 1 0; measure A 2 0; sync A 0 0; "
                              "move A 0 1; delete-athlete A 1 0; sync A 0 0; sync B 0 0");
        QTest::newRow("measured for an athlete deleted meanwhile")
            << setup + QStringLiteral("delete-athlete B 0 0; sync B 0 0; sync A 0 0; "
                                      "measure A 0 7; measure A 0 0; measure A 0 7");
        QString torn = QStringLiteral("measure A 1 3; sync A 0 0; sync B 0 0");
        for (int i = 0; i < 6; ++i)
            torn += QStringLiteral("; reevaluate A 0 %1; concurrent-sync A 0 0").arg(i);
        QTest::newRow("pull while another laptop re-evaluates")
            << torn + QStringLiteral("; invalid B 0 0; sync B 0 0");
        // Reasons given on both laptops, changed on one while the other
        // evaluates the series again.
        QTest::newRow("reasons on two laptops")
            << QStringLiteral("measure A 0 1; sync A 0 0; sync B 0 0; invalid A 0 1; "
                              "invalid B 0 1; sync A 0 0; sync B 0 0; invalid A 0 2; "
                              "reevaluate B 0 2; sync B 0 0; sync A 0 0; invalid B 0 3");
        QTest::newRow("corrections while syncing")
            << QStringLiteral("athlete A 0 0; athlete A 1 0; measure A 2 1; measure A 1 3; "
                              "sync-while-correcting A 0 1; sync-while-correcting A 1 2; "
                              "sync-while-correcting A 0 3; sync B 0 0");
    }
    void crossingsEndEqual()
    {
        QFETCH(QString, steps);
        const std::optional<QList<Step>> list = ParseSteps(steps);
        QVERIFY(list);
        const QString failure = runClub(*list);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    void randomRoundsEndEqual()
    {
        const QString given = qEnvironmentVariable("PLENVIK_SYNC_STEPS");
        if (!given.isEmpty()) {
            const std::optional<QList<Step>> list = ParseSteps(given);
            QVERIFY2(list, "PLENVIK_SYNC_STEPS cannot be read");
            const QString failure = runClub(*list);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            return;
        }
        const QStringList rounds =
            qEnvironmentVariable("PLENVIK_SYNC_ROUNDS", QStringLiteral("1:4"))
                .split(QLatin1Char(':'));
        const quint32 first = rounds.value(0).toUInt();
        const int count = rounds.value(1, QStringLiteral("1")).toInt();
        const int length = qEnvironmentVariableIntValue("PLENVIK_SYNC_LENGTH") > 0
                               ? qEnvironmentVariableIntValue("PLENVIK_SYNC_LENGTH")
                               : 60;
        for (quint32 round = first; round < first + quint32(count); ++round) {
            const QList<Step> steps = RandomSteps(round, length, testingPostgres());
            const QString failure = runClub(steps);
            if (!failure.isEmpty()) {
                qWarning("round %u failed with steps: %s", round, qPrintable(StepsText(steps)));
                QFAIL(qPrintable(failure));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSyncModel)
#include "test_syncmodel.moc"
