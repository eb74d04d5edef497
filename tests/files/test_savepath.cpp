/*
 * Checks how a path chosen in a save dialog becomes the path that is written. withSaveExtension()
 * applies the extension rule to the text alone; confirmedSavePath() applies the same rule and then
 * asks through a callback if the resulting file would be replaced. The question tests use real
 * files in a temporary folder, because whether a question comes depends on what exists there. An
 * empty path means that nothing is to be saved.
 */
#include "savepath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSavePath : public QObject
{
    Q_OBJECT

private slots:
    void extensionRule_data();
    void extensionRule();
    void replaceQuestion_data();
    void replaceQuestion();
    void declinedReplaceGivesNoPath();
};

// The rows fit one rule: in the file name, without its folders, the text from the first dot on
// must equal the extension exactly, otherwise the extension is appended. Nothing is ever removed
// from the chosen name.
void TestSavePath::extensionRule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("result");
    const QString txt = u".txt"_qs;
    const QString csv = u".csv"_qs;
    QTest::newRow("no dot") << u"/home/a/serie"_qs << txt << u"/home/a/serie.txt"_qs;
    QTest::newRow("has it") << u"/home/a/serie.txt"_qs << txt << u"/home/a/serie.txt"_qs;
    // The comparison is case-sensitive, so .TXT does not count as .txt.
    QTest::newRow("upper case") << u"/home/a/serie.TXT"_qs << txt << u"/home/a/serie.TXT.txt"_qs;
    QTest::newRow("dot in a folder")
        << u"/home/anna.meier/serie.txt"_qs << txt << u"/home/anna.meier/serie.txt"_qs;
    QTest::newRow("dot in a folder, name without one")
        << u"/home/anna.meier/serie"_qs << txt << u"/home/anna.meier/serie.txt"_qs;
    QTest::newRow("dots in several folders")
        << u"/mnt/a.b/Mess.Daten/serie.txt"_qs << txt << u"/mnt/a.b/Mess.Daten/serie.txt"_qs;
    QTest::newRow("relative with a dotted folder")
        << u"v1.2/serie.txt"_qs << txt << u"v1.2/serie.txt"_qs;
    QTest::newRow("name only") << u"serie.txt"_qs << txt << u"serie.txt"_qs;
    // The name's first dot begins ".2024.txt", which is not the extension, so a second .txt
    // follows.
    QTest::newRow("two extensions")
        << u"/home/a/serie.2024.txt"_qs << txt << u"/home/a/serie.2024.txt.txt"_qs;
    // The name consists of the extension alone and is left as it is.
    QTest::newRow("hidden name") << u"/home/a/.txt"_qs << txt << u"/home/a/.txt"_qs;
    QTest::newRow("csv has it") << u"/home/a/serie.csv"_qs << csv << u"/home/a/serie.csv"_qs;
    QTest::newRow("csv upper case")
        << u"/home/a/serie.CSV"_qs << csv << u"/home/a/serie.CSV.csv"_qs;
    QTest::newRow("csv dot in a folder")
        << u"/home/Mess.Daten/serie.csv"_qs << csv << u"/home/Mess.Daten/serie.csv"_qs;
    QTest::newRow("txt asked for csv")
        << u"/home/a/serie.txt"_qs << csv << u"/home/a/serie.txt.csv"_qs;

    // Long paths are never cut: a cut would write elsewhere under another name.
    const QString long300 = u'/' + QString(299, u'a');
    QTest::newRow("300 characters") << long300 << txt << long300 + txt;
    // Here the chosen path has 253 characters and only the appended extension takes it to 257.
    const QString long253 = u'/' + QString(252, u'a');
    QTest::newRow("253 characters") << long253 << txt << long253 + txt;
    // 1 + 253 + 4 characters, already with the extension, so the path must come back unchanged.
    const QString long258 = u'/' + QString(253, u'a') + txt;
    QTest::newRow("258 characters ending in .txt") << long258 << txt << long258;
}

void TestSavePath::extensionRule()
{
    QFETCH(QString, path);
    QFETCH(QString, extension);
    QFETCH(QString, result);
    QCOMPARE(withSaveExtension(path, extension), result);
}

// The dialog asked about the chosen name only: the question comes exactly
// when the rule made another name and that file exists.
void TestSavePath::replaceQuestion_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("result");
    QTest::newRow("extension added, file exists")
        << u"leer"_qs << u"leer.txt"_qs << u"leer.txt"_qs << u"leer.txt"_qs;
    QTest::newRow("extension added, no such file")
        << u"leer"_qs << u"anders.txt"_qs << QString() << u"leer.txt"_qs;
    // The rule changes nothing here, and the dialog has already asked about this very name; a
    // second question would be one too many.
    QTest::newRow("chosen name kept (dialog asked)")
        << u"leer.txt"_qs << u"leer.txt"_qs << QString() << u"leer.txt"_qs;
    QTest::newRow("upper-case extension, file exists")
        << u"leer.TXT"_qs << u"leer.TXT.txt"_qs << u"leer.TXT.txt"_qs << u"leer.TXT.txt"_qs;
    // The file called leer is not the one to be written, so its existence raises no question.
    QTest::newRow("only the chosen name exists")
        << u"leer"_qs << u"leer"_qs << QString() << u"leer.txt"_qs;
}

// Creates one empty file, answers every question with yes and records what was asked. An empty
// "asked" stands for no question at all.
void TestSavePath::replaceQuestion()
{
    QFETCH(QString, chosen);
    QFETCH(QString, existing);
    QFETCH(QString, asked);
    QFETCH(QString, result);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(existing));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // A list rather than a flag, so that asking twice or about another path fails the comparison
    // too.
    QStringList questions;
    const QString path =
        confirmedSavePath(dir.filePath(chosen), u".txt"_qs, [&questions](const QString& p) {
            questions << p;
            return true;
        });
    QCOMPARE(path, dir.filePath(result));
    QCOMPARE(questions, asked.isEmpty() ? QStringList() : QStringList{dir.filePath(asked)});
    if (!asked.isEmpty()) {
        // The text must name the file that would be lost, which is the one with the extension and
        // not the one typed.
        const QString text = replaceQuestionText(dir.filePath(asked));
        QVERIFY2(text.contains(QDir::toNativeSeparators(dir.filePath(asked))), qPrintable(text));
        QVERIFY2(text.contains(u"existiert bereits. Ersetzen?"), qPrintable(text));
    }
}

// A refusal gives an empty path, which the caller can tell from every real one.
void TestSavePath::declinedReplaceGivesNoPath()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(u"leer.csv"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const auto no = [](const QString&) { return false; };
    QCOMPARE(confirmedSavePath(dir.filePath(u"leer"_qs), u".csv"_qs, no), QString());
    // Nobody to ask counts as No.
    QCOMPARE(confirmedSavePath(dir.filePath(u"leer"_qs), u".csv"_qs, {}), QString());
    // neu.csv does not exist, so the refusing callback has no say and the path is returned.
    QCOMPARE(confirmedSavePath(dir.filePath(u"neu"_qs), u".csv"_qs, no),
             dir.filePath(u"neu.csv"_qs));
}

QTEST_GUILESS_MAIN(TestSavePath)
#include "test_savepath.moc"
