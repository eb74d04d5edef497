// plenvik --check: which missing part fails the check, and that each missing
// part names what to install.
#include "systemcheck.h"

#include <QtTest>

// Lets QTest::addColumn and QFETCH carry a whole SystemFacts value through the data table.
Q_DECLARE_METATYPE(SystemFacts)

class TestSystemCheck : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

namespace {
// Baseline with nothing missing. serverChosen keeps its default, and the row for the optional
// PostgreSQL driver passes only while that default means no server.
SystemFacts Complete()
{
    SystemFacts facts;
    facts.platformPlugins = {QStringLiteral("offscreen"), QStringLiteral("xcb")};
    facts.sqlDrivers = {QStringLiteral("QSQLITE"), QStringLiteral("QPSQL")};
    facts.ftdiVersion = QStringLiteral("1.5");
    facts.udevRule = QStringLiteral("/usr/lib/udev/rules.d/60-plenvik-ftdi.rules");
    facts.dataFolder = QStringLiteral("/home/trainer/.local/share/Plenvik");
    facts.dataFolderWritable = true;
    facts.soundOutput = QStringLiteral("/dev/snd/pcmC0D0p");
    return facts;
}
} // namespace

void TestSystemCheck::check_data()
{
    QTest::addColumn<SystemFacts>("facts");
    QTest::addColumn<bool>("passed");
    // The text the line of the missing part must hold (empty: nothing missing).
    QTest::addColumn<QString>("advice");

    QTest::newRow("complete") << Complete() << true << QString();
    // Reset to Complete() before a new part is taken away, so gaps don't add up and check() finds
    // a single missing line.
    SystemFacts facts = Complete();
    // The list isn't empty here, yet the check must fail: offscreen alone doesn't count as a
    // usable platform.
    facts.platformPlugins = {QStringLiteral("offscreen")};
    QTest::newRow("only offscreen platform") << facts << false << QStringLiteral("qt6-qpa-plugins");
    facts = Complete();
    facts.platformPlugins = {QStringLiteral("wayland")};
    QTest::newRow("wayland only is enough") << facts << true << QString();
    facts = Complete();
    facts.sqlDrivers = {QStringLiteral("QPSQL")};
    QTest::newRow("no SQLite driver") << facts << false << QStringLiteral("libqt6sql6-sqlite");
    facts = Complete();
    facts.sqlDrivers = {QStringLiteral("QSQLITE")};
    // An optional part passes but still gives advice, so its line is not ok while the whole check
    // succeeds.
    QTest::newRow("no PostgreSQL driver, no server: optional")
        << facts << true << QStringLiteral("libqt6sql6-psql");
    // Deliberately no reset: QPSQL is still missing from the row above, and this flag alone turns
    // the expected result from pass to fail.
    facts.serverChosen = true;
    QTest::newRow("no PostgreSQL driver for the chosen server")
        << facts << false << QStringLiteral("libqt6sql6-psql");
    facts = Complete();
    facts.ftdiVersion.clear();
    QTest::newRow("no libftdi") << facts << false << QStringLiteral("libftdi1-2");
    facts = Complete();
    facts.udevRule.clear();
    QTest::newRow("no udev rule") << facts << false << QStringLiteral("/etc/udev/rules.d");
    facts = Complete();
    facts.dataFolderWritable = false;
    QTest::newRow("data folder not writable")
        << facts << false << QStringLiteral("/home/trainer/.local/share/Plenvik");
    facts = Complete();
    facts.soundOutput.clear();
    QTest::newRow("no sound: optional") << facts << true << QStringLiteral("pulseaudio");
}

void TestSystemCheck::check()
{
    QFETCH(SystemFacts, facts);
    QFETCH(bool, passed);
    QFETCH(QString, advice);

    const QList<SystemCheckLine> lines = CheckSystem(facts);
    QCOMPARE(lines.size(), 7); // one line per part, whatever is missing
    QCOMPARE(SystemCheckPassed(lines), passed);

    QStringList missing;
    for (const SystemCheckLine& line : lines) {
        if (!line.ok)
            missing << line.text;
    }
    if (advice.isEmpty()) {
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    } else {
        // Exactly one line may be not ok, which also shows that a gap in one part doesn't spoil
        // the lines of the others.
        QCOMPARE(missing.size(), 1);
        QVERIFY2(missing.first().contains(advice), qPrintable(missing.first()));
    }

    const QString text = SystemCheckText(lines);
    // The seven part lines account for seven line breaks; the text holds one more.
    QCOMPARE(text.count(QLatin1Char('\n')), 8);
    // The marker follows the overall result, not line.ok: without sound one line is not ok, yet
    // passed is true and [FEHLT] must not appear.
    QCOMPARE(text.contains(QStringLiteral("[FEHLT]")), !passed);
}

// Runs without a GUI application, so no display is needed; the platform plugins are only names in
// the facts.
QTEST_GUILESS_MAIN(TestSystemCheck)
#include "test_systemcheck.moc"
