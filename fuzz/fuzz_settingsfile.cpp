// Fuzzes the settings-file reader: any bytes as "Plenvik.INI". Reading a
// readable file always succeeds; writing other values into it keeps the
// file readable and reads back exactly those values, whatever sections, keys,
// duplicates or line ends the file held before; and the INI text the program
// writes reads back as the same lines.
#include "appsettings.h"
#include "inifile.h"
#include "settingsfile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* scratch = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    scratch = new QTemporaryDir;
    if (!scratch->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = scratch->filePath(QStringLiteral("Plenvik.INI"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::abort();
        }
    }

    AppSettings settings;
    settings.PrellSerie = 1234; // every field is replaced by the read
    QString message;
    if (!ReadSettings(settings, &message, path))
        std::abort();

    // Values the file cannot have held by chance, derived from what it held.
    AppSettings changed;
    changed.PrellSerie = settings.PrellSerie == 17 ? -2147483647 - 1 : 17;
    changed.ZeitSerie = settings.ZeitSerie == 2147483647 ? -5 : 2147483647;
    changed.SerieZeigeMW = !settings.SerieZeigeMW;
    changed.SerieZeigeYGitter = !settings.SerieZeigeYGitter;
    changed.SerieZeigeXGitter = settings.SerieZeigeXGitter;
    changed.SerieZeigeCursor = !settings.SerieZeigeCursor;
    changed.MainLeft = -settings.MainLeft / 2 - 1;
    changed.MainTop = settings.MainTop / 3 + 1;
    if (!WriteSettings(changed, &message, path))
        std::abort();
    AppSettings back;
    if (!ReadSettings(back, &message, path) || !(back == changed))
        std::abort();

    // The text written is stable: reading it and writing it again changes nothing.
    const IniFile once(bytes);
    const QByteArray written = once.content();
    const IniFile twice(written);
    if (twice.content() != written || twice.lines() != once.lines())
        std::abort();
    return 0;
}
