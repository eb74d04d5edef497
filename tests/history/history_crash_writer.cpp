// Writes one 1000-jump series into the SQLite file given as the first
// argument, with the id given as the second, says "written" on its output
// and waits to be killed.
#include "historytestsupport.h"
#include "measurementrecorder.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    HistoryDatabase local;
    if (!local.open(DatabaseTarget::sqlite(QString::fromLocal8Bit(argv[1]))))
        return 3;
    MeasurementRecorder recorder(local);
    const QUuid id = QUuid::fromString(QString::fromLatin1(argv[2]));
    if (!recorder.record(sampleSeries(id, QUuid(), 1000)))
        return 4;
    std::fputs("written\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
