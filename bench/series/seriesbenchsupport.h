#pragma once

#include "graphchartdata.h"
#include "mat.h"
#include "simulatedmatbackend.h"
#include "simulatedtime.h"
#include "userreport.h"

#include <QFile>
#include <QString>
#include <QTextStream>

#include <cstdio>
#include <sys/resource.h>

// Helpers shared by the series benchmarks and the page snapshot.

// Puts a mat script into a scripted mat of simulated time, from `startNs` on.
inline void scriptToMat(const MatScript& script, ScriptedMat& mat, qint64 startNs = 0)
{
    for (const MatScript::Phase& phase : script.phases())
        mat.set(startNs + phase.startNs, phase.pressed);
    mat.set(startNs + script.totalNs(), false);
}

inline bool loadMatScript(const QString& path, MatScript& script)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    QString error;
    if (!MatScript::parse(QString::fromUtf8(file.readAll()), script, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Reports go to stderr: a benchmark has nobody to click OK.
class PrintingReport : public UserReport
{
public:
    void error(const QString& text) override
    {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
        ++errors;
    }
    void message(const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        ++messages;
    }
    int errors = 0;
    int messages = 0;
};

inline long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
