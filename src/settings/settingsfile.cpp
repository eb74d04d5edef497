/*
 * Carries the settings record between memory and an INI file. Both directions load the file into a
 * fresh IniFile: reading fills the record through lenient parsers that turn missing or unusable
 * text into a fallback, while writing sets keys on top of the loaded lines and saves the result.
 * Nothing is remembered between calls, so an edit made to the file by hand is picked up by the
 * next read and kept by the next write unless it concerns a key written here.
 */
#include "settingsfile.h"

#include <algorithm>

#include "inifile.h"

#include <QCoreApplication>

namespace {

// The first five are section names; the last two are the values of "Modus".
const QString kMessung = QStringLiteral("Messung");
const QString kGrafik = QStringLiteral("Grafik");
const QString kFenster = QStringLiteral("Fenster");
const QString kDatenbank = QStringLiteral("Datenbank");
const QString kKlang = QStringLiteral("Klang");
const QString kServer = QStringLiteral("Server");
const QString kLokal = QStringLiteral("Lokal");

// The counterpart of SettingsBoolean: "1" reads back as true and "0" as false.
QString booleanText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Gives the free functions below a tr() with the translation context "SettingsFile", since they
// belong to no class that has one.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(SettingsFile)
};

} // namespace

qint32 SettingsInteger(const std::optional<QString>& text, qint32 fallback)
{
    if (!text)
        return fallback;
    const QString value = text->trimmed();
    // Only an optional sign and decimal digits: no hexadecimal, no trailing text.
    qsizetype first = 0;
    if (value.startsWith(QLatin1Char('-')) || value.startsWith(QLatin1Char('+')))
        first = 1;
    // Empty text or a lone sign has no digit left to read: "-" has size 1 and `first` is 1.
    if (value.size() <= first)
        return fallback;
    for (qsizetype i = first; i < value.size(); ++i) {
        if (value[i] < QLatin1Char('0') || value[i] > QLatin1Char('9'))
            return fallback;
    }
    bool ok = false;
    // Only a sign and digits can arrive here, so a failure means overflow: "2147483647" is
    // returned as a number, "2147483648" gives the fallback.
    const int number = value.toInt(&ok, 10);
    return ok ? qint32(number) : fallback;
}

qint32 AdapterSamplingRate(const std::optional<QString>& text)
{
    // The fallback 0 is not an offered rate, so unusable text ends at the same result as an
    // unoffered number: "5000" gives 5000, "6000" and "abc" give 0.
    const qint32 rate = SettingsInteger(text, 0);
    for (const qint32 offered : AdapterSamplingRates)
        if (rate == offered)
            return rate;
    return 0;
}

bool SettingsBoolean(const std::optional<QString>& text)
{
    if (!text)
        return false;
    const QString value = text->trimmed();
    // Only the first character counts: "1" and "10" are true, "0", "-1" and "true" are false.
    return !value.isEmpty() && value.front() == QLatin1Char('1');
}

bool ReadSettings(AppSettings& settings, QString* errorMessage, const QString& fileName)
{
    IniFile file;
    QString reason;
    if (!file.load(fileName, &reason)) {
        if (errorMessage)
            *errorMessage =
                Texts::tr("Die Einstellungen konnten nicht gelesen werden.\n%1").arg(reason);
        return false;
    }
    // No step after this can fail, so the record is either filled completely or, after the return
    // above, not touched at all.
    const AppSettings defaults;
    settings.PrellSerie = SettingsInteger(file.value(kMessung, u"PrellSerie"), defaults.PrellSerie);
    settings.ZeitSerie = SettingsInteger(file.value(kMessung, u"ZeitSerie"), defaults.ZeitSerie);
    settings.SerieZeigeMW = SettingsBoolean(file.value(kGrafik, u"SerieZeigeMW"));
    settings.SerieZeigeYGitter = SettingsBoolean(file.value(kGrafik, u"SerieZeigeYGitter"));
    settings.SerieZeigeXGitter = SettingsBoolean(file.value(kGrafik, u"SerieZeigeXGitter"));
    settings.SerieZeigeCursor = SettingsBoolean(file.value(kGrafik, u"SerieZeigeCursor"));
    settings.Abtastung = AdapterSamplingRate(file.value(kMessung, u"Abtastung"));
    // The fallback is applied before the limits: "abc" gives the default 1000, while "100" is
    // raised to 500 and "50000" lowered to 20000.
    settings.Messunsicherheit = std::clamp(
        SettingsInteger(file.value(kMessung, u"Messunsicherheit"), defaults.Messunsicherheit),
        LeastUncertaintyLimit, GreatestUncertaintyLimit);
    settings.MainLeft = SettingsInteger(file.value(kFenster, u"MainLeft"), defaults.MainLeft);
    settings.MainTop = SettingsInteger(file.value(kFenster, u"MainTop"), defaults.MainTop);
    DatabaseSettings& database = settings.Datenbank;
    const std::optional<QString> mode = file.value(kDatenbank, u"Modus");
    // Any letter case of "Server" counts; another word or a missing key means local.
    database.server = mode && mode->compare(kServer, Qt::CaseInsensitive) == 0;
    database.host = file.value(kDatenbank, u"Host").value_or(QString());
    database.port = SettingsInteger(file.value(kDatenbank, u"Port"), defaults.Datenbank.port);
    database.name = file.value(kDatenbank, u"Name").value_or(QString());
    database.user = file.value(kDatenbank, u"Benutzer").value_or(QString());
    SoundSettings& sound = settings.Klang;
    // A missing key has to be told apart from "0" here: SettingsBoolean gives false for both, but
    // the tones are on by default.
    if (const std::optional<QString> on = file.value(kKlang, u"Ein"))
        sound.enabled = SettingsBoolean(on);
    else
        sound.enabled = defaults.Klang.enabled;
    sound.volume = SettingsInteger(file.value(kKlang, u"Lautstaerke"), defaults.Klang.volume);
    sound.landingClick = SettingsBoolean(file.value(kKlang, u"Landung"));
    return true;
}

bool WriteSettings(const AppSettings& settings, QString* errorMessage, const QString& fileName)
{
    IniFile file;
    QString reason;
    // The file is read first so that what else it holds is kept; a file that
    // cannot be read is not replaced either.
    bool ok = file.load(fileName, &reason);
    if (ok) {
        file.setValue(kMessung, u"PrellSerie", QString::number(settings.PrellSerie));
        file.setValue(kMessung, u"ZeitSerie", QString::number(settings.ZeitSerie));
        // Only a choice other than the modem status is written.
        if (settings.Abtastung != 0)
            file.setValue(kMessung, u"Abtastung", QString::number(settings.Abtastung));
        else
            file.removeValue(kMessung, u"Abtastung");
        // Likewise only a limit other than the default.
        if (settings.Messunsicherheit != AppSettings{}.Messunsicherheit)
            file.setValue(kMessung, u"Messunsicherheit",
                          QString::number(settings.Messunsicherheit));
        else
            file.removeValue(kMessung, u"Messunsicherheit");
        file.setValue(kGrafik, u"SerieZeigeMW", booleanText(settings.SerieZeigeMW));
        file.setValue(kGrafik, u"SerieZeigeYGitter", booleanText(settings.SerieZeigeYGitter));
        file.setValue(kGrafik, u"SerieZeigeXGitter", booleanText(settings.SerieZeigeXGitter));
        file.setValue(kGrafik, u"SerieZeigeCursor", booleanText(settings.SerieZeigeCursor));
        file.setValue(kFenster, u"MainLeft", QString::number(settings.MainLeft));
        file.setValue(kFenster, u"MainTop", QString::number(settings.MainTop));
        // Only a chosen server adds the section; once there, it follows the choice.
        const DatabaseSettings& database = settings.Datenbank;
        // "Modus" stands for the whole section. Once it is there, switching back to local writes
        // "Lokal" together with the host, port, name and user, so a later switch to the server
        // finds them again.
        if (database.server || file.value(kDatenbank, u"Modus")) {
            file.setValue(kDatenbank, u"Modus", database.server ? kServer : kLokal);
            file.setValue(kDatenbank, u"Host", database.host);
            file.setValue(kDatenbank, u"Port", QString::number(database.port));
            file.setValue(kDatenbank, u"Name", database.name);
            file.setValue(kDatenbank, u"Benutzer", database.user);
        }
        // Likewise the tones: the section appears once a value differs from
        // the default, so a first file stays as it always was.
        const SoundSettings& sound = settings.Klang;
        // With "Ein" already in the file, a return to the defaults must be written too, or the old
        // values would be read again next time.
        if (sound != SoundSettings{} || file.value(kKlang, u"Ein")) {
            file.setValue(kKlang, u"Ein", booleanText(sound.enabled));
            file.setValue(kKlang, u"Lautstaerke", QString::number(sound.volume));
            file.setValue(kKlang, u"Landung", booleanText(sound.landingClick));
        }
        ok = file.save(fileName, &reason);
    }
    // `reason` comes from whichever step failed, the load or the save.
    if (!ok && errorMessage)
        *errorMessage =
            Texts::tr("Die Einstellungen konnten nicht gespeichert werden.\n%1").arg(reason);
    return ok;
}
