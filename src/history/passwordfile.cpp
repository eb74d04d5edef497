#include "passwordfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

// Debian's libpq looks for the server's socket here when no host is given.
const QString DefaultSocketFolder = QStringLiteral("/var/run/postgresql");

QString orEnvironment(const QString& value, const char* variable)
{
    return value.isEmpty() ? qEnvironmentVariable(variable) : value;
}

// The values libpq matches the file's fields with, as it would connect.
struct LookedFor
{
    QByteArray host;
    QByteArray port;
    QByteArray database;
    QByteArray user;
};

LookedFor lookedFor(const DatabaseTarget& target)
{
    QString host = orEnvironment(target.host, "PGHOST");
    if (host.isEmpty() || host == DefaultSocketFolder)
        host = QStringLiteral("localhost");
    QString user = orEnvironment(target.user, "PGUSER");
    if (user.isEmpty())
        if (const passwd* entry = ::getpwuid(::geteuid()))
            user = QString::fromLocal8Bit(entry->pw_name);
    QString database = orEnvironment(target.databaseName, "PGDATABASE");
    if (database.isEmpty())
        database = user;
    const QString port =
        target.port > 0 ? QString::number(target.port) : orEnvironment(QString(), "PGPORT");
    return {host.toUtf8(), port.isEmpty() ? QByteArray("5432") : port.toUtf8(), database.toUtf8(),
            user.toUtf8()};
}

// Whether the field at `*at` of `line` is `value` (or `*`); moves `*at` past
// the field and its colon. A field without a colon after it matches nothing.
bool fieldMatches(const QByteArray& line, qsizetype* at, const QByteArray& value, bool any = false)
{
    qsizetype i = *at;
    if (line.mid(i, 2) == "*:")
        any = true;
    QByteArray field;
    for (; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size()) {
            c = line[++i];
        } else if (c == ':') {
            *at = i + 1;
            return any || field == value;
        }
        field.append(c);
    }
    return false;
}

// The password at the end of a line: up to a plain colon, escapes removed.
QByteArray passwordFrom(const QByteArray& line, qsizetype at)
{
    QByteArray password;
    for (qsizetype i = at; i < line.size() && line[i] != ':'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        password.append(line[i]);
    }
    return password;
}

} // namespace

QString PasswordFilePath()
{
    const QString file = qEnvironmentVariable("PGPASSFILE");
    return file.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : file;
}

bool PasswordFileUsable(const QString& file)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(file).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // libpq's own rule: group or others may read or write it.
    return (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::optional<PasswordFileLine> PasswordFileLineFor(const DatabaseTarget& target, bool anyDatabase)
{
    // libpq reads the file only when it has no password otherwise.
    if (!target.password.isEmpty() || !qEnvironmentVariable("PGPASSWORD").isEmpty())
        return std::nullopt;
    const QString path = PasswordFilePath();
    QFile file(path);
    if (!PasswordFileUsable(path) || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const LookedFor wanted = lookedFor(target);
    int number = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        ++number;
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        qsizetype at = 0;
        if (fieldMatches(line, &at, wanted.host) && fieldMatches(line, &at, wanted.port) &&
            fieldMatches(line, &at, wanted.database, anyDatabase) &&
            fieldMatches(line, &at, wanted.user))
            return PasswordFileLine{path, number, QString::fromUtf8(passwordFrom(line, at))};
    }
    return std::nullopt;
}

QString PasswordFileKey(const DatabaseTarget& target)
{
    const LookedFor key = lookedFor(target);
    return QString::fromUtf8(key.host + ':' + key.port + ':' + key.database + ':' + key.user);
}

QString PasswordFileRefusedMessage(const DatabaseTarget& target, const PasswordFileLine& line)
{
    return Texts::tr("Der Vereinsserver %1 hat das Passwort aus der Passwortdatei %2 abgelehnt. "
                     "Bitte die Zeile für %3 dort berichtigen (Zeile %4, aufgebaut als "
                     "Server:Port:Datenbank:Benutzer:Passwort). Plenvik fragt jetzt nach dem "
                     "Passwort und behält es nur bis zum Ende des Programms.")
        .arg(target.description(), QDir::toNativeSeparators(line.file), PasswordFileKey(target))
        .arg(line.number);
}
