#include "savepath.h"

#include <QTest>

class TestSavePath : public QObject
{
    Q_OBJECT

private slots:
    void firstDotRule_data();
    void firstDotRule();
};

void TestSavePath::firstDotRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("result");
    const QString txt = u".txt"_qs;
    const QString csv = u".csv"_qs;
    QTest::newRow("no dot") << u"/home/a/serie"_qs << txt << u"/home/a/serie.txt"_qs;
    QTest::newRow("has it") << u"/home/a/serie.txt"_qs << txt << u"/home/a/serie.txt"_qs;
    QTest::newRow("upper case") << u"/home/a/serie.TXT"_qs << txt << u"/home/a/serie.TXT.txt"_qs;
    QTest::newRow("dot in a folder")
        << u"/home/Mess.Daten/serie.txt"_qs << txt << u"/home/Mess.Daten/serie.txt.txt"_qs;
    QTest::newRow("two extensions")
        << u"/home/a/serie.2024.txt"_qs << txt << u"/home/a/serie.2024.txt.txt"_qs;
    QTest::newRow("csv has it") << u"/home/a/serie.csv"_qs << csv << u"/home/a/serie.csv"_qs;
    QTest::newRow("csv upper case")
        << u"/home/a/serie.CSV"_qs << csv << u"/home/a/serie.CSV.csv"_qs;
    QTest::newRow("csv dot in a folder")
        << u"/home/Mess.Daten/serie.csv"_qs << csv << u"/home/Mess.Daten/serie.csv.csv"_qs;
    QTest::newRow("txt asked for csv")
        << u"/home/a/serie.txt"_qs << csv << u"/home/a/serie.txt.csv"_qs;
}

void TestSavePath::firstDotRule()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(QString, result);
    QCOMPARE(withSaveExtension(path, extension), result);
}

QTEST_GUILESS_MAIN(TestSavePath)
#include "test_savepath.moc"
