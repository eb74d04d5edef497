/*
 * Runs lists of arguments through parseCommandLine and compares the verdict and the fields it
 * fills in. Two tables feed two tests, one for the choice of mat with help and check, one for the
 * timing check and its file. Both preload a field of the result with "unchanged", so that a
 * refused line can be seen to leave it alone, and both expect an error text with each refusal.
 */
#include "commandline.h"

#include <QTest>

// The tables hold their cells by meta type, so the enum is made known before addColumn and QFETCH
// use it.
Q_DECLARE_METATYPE(CommandLine::Mat)

class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void checkTiming_data();
    void checkTiming();
};

void TestCommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<CommandLine::Mat>("mat");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("help");
    using M = CommandLine::Mat;
    QTest::newRow("adapter") << QStringList{} << true << M::Adapter << QString() << false;
    QTest::newRow("simulate by hand") << QStringList{QStringLiteral("--simulate")} << true
                                      << M::SimulatedManual << QString() << false;
    // The script is whatever follows the first "=", and a blank in the path neither splits nor
    // ends it.
    QTest::newRow("simulate a script")
        << QStringList{QStringLiteral("--simulate=/tmp/a b.txt")} << true << M::SimulatedScript
        << QStringLiteral("/tmp/a b.txt") << false;
    QTest::newRow("help") << QStringList{QStringLiteral("-h")} << true << M::Adapter << QString()
                          << true;
    QTest::newRow("check") << QStringList{QStringLiteral("--check")} << true << M::Adapter
                           << QString() << false;
    // An "=" with nothing after it is refused and does not fall back to simulating by hand.
    QTest::newRow("no script name")
        << QStringList{QStringLiteral("--simulate=")} << false << M::Adapter << QString() << false;
    QTest::newRow("twice") << QStringList{QStringLiteral("--simulate"),
                                          QStringLiteral("--simulate=x")}
                           << false << M::Adapter << QString() << false;
    QTest::newRow("unknown") << QStringList{QStringLiteral("--simulated")} << false << M::Adapter
                             << QString() << false;
    // Unlike --check-timing below, --simulate takes its value only after "=", so the loose file
    // name makes the whole line invalid.
    QTest::newRow("separate value is not taken")
        << QStringList{QStringLiteral("--simulate"), QStringLiteral("file.txt")} << false
        << M::Adapter << QString() << false;
}

void TestCommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(CommandLine::Mat, mat);
    QFETCH(QString, script);
    QFETCH(bool, help);

    CommandLine result;
    // A marker for both outcomes: refused lines must keep it, accepted ones must replace it, even
    // with an empty name when no script was given.
    result.scriptFile = QStringLiteral("unchanged");
    QString error;
    QCOMPARE(parseCommandLine(arguments, result, &error), ok);
    // The other columns of a refused row are only fillers, so the test ends before comparing them.
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QCOMPARE(result.scriptFile, QStringLiteral("unchanged")); // nothing taken over
        return;
    }
    QCOMPARE(result.mat, mat);
    QCOMPARE(result.scriptFile, script);
    QCOMPARE(result.help, help);
    // This has no column of its own; the expected value is read from the arguments, true only in
    // the row "check".
    QCOMPARE(result.check, arguments.contains(QStringLiteral("--check")));
}

void TestCommandLine::checkTiming_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("file");
    QTest::addColumn<CommandLine::Mat>("mat");
    using M = CommandLine::Mat;
    const QString option = QStringLiteral("--check-timing");
    QTest::newRow("the adapter") << QStringList{option, QStringLiteral("out.csv")} << true
                                 << QStringLiteral("out.csv") << M::Adapter;
    QTest::newRow("simulated, after")
        << QStringList{QStringLiteral("--simulate"), option, QStringLiteral("a b.csv")} << true
        << QStringLiteral("a b.csv") << M::SimulatedManual;
    // The argument after the option is taken as the file even when it begins with dashes, so
    // "--x.csv" is a name here and no unknown option.
    QTest::newRow("simulated, before")
        << QStringList{option, QStringLiteral("--x.csv"), QStringLiteral("--simulate")} << true
        << QStringLiteral("--x.csv") << M::SimulatedManual;
    QTest::newRow("no file") << QStringList{option} << false << QString() << M::Adapter;
    // An argument that is present but empty counts like a missing file name.
    QTest::newRow("empty file") << QStringList{option, QString()} << false << QString()
                                << M::Adapter;
    QTest::newRow("twice") << QStringList{option, QStringLiteral("a"), option, QStringLiteral("b")}
                           << false << QString() << M::Adapter;
    QTest::newRow("with = is unknown") << QStringList{QStringLiteral("--check-timing=out.csv")}
                                       << false << QString() << M::Adapter;
}

void TestCommandLine::checkTiming()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, ok);
    QFETCH(QString, file);
    QFETCH(CommandLine::Mat, mat);
    CommandLine result;
    result.timingFile = QStringLiteral("unchanged");
    QString error;
    QCOMPARE(parseCommandLine(arguments, result, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QCOMPARE(result.timingFile, QStringLiteral("unchanged"));
        return;
    }
    QVERIFY(result.checkTiming);
    QCOMPARE(result.timingFile, file);
    QCOMPARE(result.mat, mat);
    // "--check" is the beginning of "--check-timing", yet the longer option must not switch on the
    // shorter one's check.
    QVERIFY(!result.check);
    QVERIFY(commandLineUsage().contains(QStringLiteral("--check-timing DATEI")));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_commandline.moc"
