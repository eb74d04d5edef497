/*
 * Checks that WriteFileAtomically() either replaces a file completely or leaves the previous one
 * untouched, and that it reports failures in its error text. The failures are real ones: a file
 * size limit set on the process, and a folder that does not exist. Listing the folder afterwards
 * shows whether a temporary file was left behind.
 */
#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void replacesTheFile();
    void failedWriteLeavesThePreviousFileWhole_data();
    void failedWriteLeavesThePreviousFileWhole();
    void unwritablePlaceIsReported();
};

void TestAtomicFile::replacesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"serie.txt"_qs);
    QString error;
    QVERIFY(WriteFileAtomically(path, "alt und lang\r\n", &error));
    QVERIFY(WriteFileAtomically(path, "neu\r\n", &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("neu\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"serie.txt"_qs});
}

void TestAtomicFile::failedWriteLeavesThePreviousFileWhole_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("size");
    // Past the save file's buffer the write itself fails; below it only the
    // final flush does, which commit() alone would not notice.
    QTest::newRow("large file") << 4096 << 100'000;
    // 190 bytes are over the 64-byte limit yet few enough to stay in the buffer until the flush.
    QTest::newRow("small file, flush fails") << 64 << 190;
}

// SIGXFSZ has to be ignored, because its default action ends the process; ignored, the write
// returns an error instead.
void TestAtomicFile::failedWriteLeavesThePreviousFileWhole()
{
    QFETCH(int, limit);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"serie.txt"_qs);
    const QByteArray previous("4\r\n1\r\n\r\nKontaktzeit\r\nFlugzeit\r\nH\xc3\xb6he\r\n");
    QString error;
    QVERIFY(WriteFileAtomically(path, previous, &error));

    // A file size limit makes the write fail part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise it again
    // without privileges.
    small.rlim_cur = rlim_t(limit);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteFileAtomically(path, QByteArray(size, 'x'), &error);
    // Restored before the checks: a failing QVERIFY leaves the function at once, and the limit
    // would then apply to the rest of the run.
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!written);
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"serie.txt"_qs});
}

void TestAtomicFile::unwritablePlaceIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"kein/ordner/serie.txt"_qs);
    QString error;
    QVERIFY(!WriteFileAtomically(path, "x", &error));
    QVERIFY(error.startsWith(u"Die Datei \u201e"_qs));
    QVERIFY(error.contains(u"kann nicht geschrieben werden"_qs));
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomicfile.moc"
