// The file dialogs' folder: the working folder until a file is chosen, then
// that file's folder for the rest of the run.
#include "dialogfolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// DialogFolder keeps its state between calls, so each test has to start from a forgotten choice;
// init() runs before every test and every data row.
class TestDialogFolder : public QObject
{
    Q_OBJECT

private slots:
    void init() { DialogFolder::forget(); }
    void followsTheLastChoice_data();
    void followsTheLastChoice();
    void workingFolderUntilChosen();
};

void TestDialogFolder::followsTheLastChoice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("folder");
    QTest::newRow("absolute file")
        << u"/home/trainer/serien/a.txt"_qs << u"/home/trainer/serien"_qs;
    QTest::newRow("file without extension") << u"/srv/mess.daten/serie"_qs << u"/srv/mess.daten"_qs;
    QTest::newRow("in the root") << u"/liste.txt"_qs << u"/"_qs;
    // An empty choice is what a cancelled dialog returns. It must leave the folder of the earlier
    // choice standing.
    QTest::newRow("cancelled keeps the last") << QString() << u"/tmp/vorher"_qs;
}

// The first remember() gives every row a known earlier folder. The paths need not exist.
void TestDialogFolder::followsTheLastChoice()
{
    QFETCH(QString, chosen);
    QFETCH(QString, folder);
    DialogFolder::remember(u"/tmp/vorher/x.csv"_qs);
    DialogFolder::remember(chosen);
    QCOMPARE(DialogFolder::current(), folder);
}

void TestDialogFolder::workingFolderUntilChosen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Read back instead of using dir.path(), since the system may resolve symbolic links on the
    // way.
    const QString working = QDir::currentPath();
    QCOMPARE(DialogFolder::current(), working);
    // A relative choice is taken against the working folder.
    QVERIFY(QDir().mkdir(u"unter"_qs));
    DialogFolder::remember(u"unter/serie.txt"_qs);
    QCOMPARE(DialogFolder::current(), working + u"/unter"_qs);
    DialogFolder::forget();
    QCOMPARE(DialogFolder::current(), working);
    // The working folder belongs to the whole process, and the temporary one is about to be
    // deleted.
    QDir::setCurrent(old);
}

QTEST_GUILESS_MAIN(TestDialogFolder)
#include "test_dialogfolder.moc"
