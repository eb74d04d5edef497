#pragma once

#include "userreport.h"

#include <QString>

#include <cstdio>

// The benchmarks' messages go to standard error instead of message boxes.
class PrintingReport : public UserReport
{
public:
    void error(const QString& text) override
    {
        std::fprintf(stderr, "Fehler: %s\n", qUtf8Printable(text));
    }
    void message(const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }
};
