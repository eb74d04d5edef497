#include "inifile.h"

#include "replacefile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The name of a section header line, or nothing when the line is none.
std::optional<QByteArray> sectionName(const QByteArray& line)
{
    const QByteArray text = line.trimmed();
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return text.mid(1, close - 1).trimmed();
}

bool isComment(const QByteArray& line)
{
    return line.trimmed().startsWith(';');
}

// The key of a value line ("key=value"), or nothing.
std::optional<QByteArray> keyName(const QByteArray& line)
{
    if (isComment(line))
        return std::nullopt;
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return line.left(equals).trimmed();
}

bool sameName(const QByteArray& a, QStringView b)
{
    return a.compare(b.toUtf8(), Qt::CaseInsensitive) == 0;
}

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(IniFile)
};

// Opens `fileName` for reading when it is a regular file of at most
// IniFile::MaxFileSize bytes. The open does not block (a FIFO in the file's
// place would wait for a writer forever), and the type is checked on the
// opened file itself, so nothing can be swapped in between. -1 with
// `reason` set otherwise.
int openRegularFile(const QString& fileName, QString& reason)
{
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        reason = Texts::tr("keine gewöhnliche Datei");
        return -1;
    }
    if (info.st_size > IniFile::MaxFileSize) {
        ::close(fd);
        reason = Texts::tr("größer als 1 MB");
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

void IniFile::setContent(const QByteArray& content)
{
    m_lines.clear();
    QByteArray data = content;
    // The program writes no byte-order mark, but an editor may have added one,
    // or two: a second one left in place would be read as a mark next time,
    // after the program had written the file, and change what the file says.
    while (data.startsWith(kUtf8Bom))
        data.remove(0, kUtf8Bom.size());
    if (data.isEmpty())
        return;
    if (data.endsWith('\n'))
        data.chop(1);
    for (QByteArray& line : data.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        m_lines.append(line);
    }
}

QByteArray IniFile::content() const
{
    QByteArray data;
    for (const QByteArray& line : m_lines) {
        data += line;
        data += "\r\n";
    }
    return data;
}

bool IniFile::load(const QString& fileName, QString* errorMessage)
{
    QFile file(fileName);
    // A dangling link counts as missing, as it always did.
    if (!file.exists()) {
        m_lines.clear();
        return true;
    }
    QString reason;
    const int fd = openRegularFile(fileName, reason);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        if (errorMessage)
            *errorMessage = Texts::tr("Die Datei „%1“ kann nicht gelesen werden: %2")
                                .arg(fileName, fd < 0 ? reason : file.errorString());
        return false;
    }
    // One byte past the limit: a file that grew since the check is refused too.
    const QByteArray data = file.read(MaxFileSize + 1);
    if (data.size() > MaxFileSize) {
        if (errorMessage)
            *errorMessage = Texts::tr("Die Datei „%1“ kann nicht gelesen werden: %2")
                                .arg(fileName, Texts::tr("größer als 1 MB"));
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        if (errorMessage)
            *errorMessage = Texts::tr("Die Datei „%1“ kann nicht gelesen werden: %2")
                                .arg(fileName, file.errorString());
        return false;
    }
    setContent(data);
    return true;
}

bool IniFile::save(const QString& fileName, QString* errorMessage) const
{
    QString reason;
    if (!ReplaceFileWith(fileName, content(), &reason)) {
        if (errorMessage)
            *errorMessage =
                Texts::tr("Die Datei „%1“ kann nicht geschrieben werden: %2").arg(fileName, reason);
        return false;
    }
    return true;
}

IniFile::Position IniFile::find(QStringView section, QStringView key) const
{
    Position position;
    const qsizetype count = m_lines.size();
    for (qsizetype i = 0; i < count; ++i) {
        const auto name = sectionName(m_lines[i]);
        if (name && sameName(*name, section)) {
            position.header = i;
            break;
        }
    }
    if (position.header < 0)
        return position;
    position.end = count;
    for (qsizetype i = position.header + 1; i < count; ++i) {
        if (sectionName(m_lines[i])) {
            position.end = i;
            break;
        }
        const auto name = keyName(m_lines[i]);
        if (position.key < 0 && name && sameName(*name, key))
            position.key = i;
    }
    return position;
}

std::optional<QString> IniFile::value(QStringView section, QStringView key) const
{
    const Position position = find(section, key);
    if (position.key < 0)
        return std::nullopt;
    const QByteArray& line = m_lines[position.key];
    return QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed());
}

void IniFile::removeValue(QStringView section, QStringView key)
{
    const Position position = find(section, key);
    if (position.key >= 0)
        m_lines.removeAt(position.key);
}

void IniFile::setValue(QStringView section, QStringView key, QStringView value)
{
    const Position position = find(section, key);
    if (position.key >= 0) {
        // Keep the key as the file spells it; only the value changes.
        QByteArray& line = m_lines[position.key];
        line = keyName(line).value() + '=' + value.toUtf8();
        return;
    }
    const QByteArray newLine = key.toUtf8() + '=' + value.toUtf8();
    if (position.header >= 0) {
        // After the section's last line that is neither empty nor a comment,
        // so the empty line and any comment in front of the next section stay
        // with that section.
        qsizetype insertAt = position.header + 1;
        for (qsizetype i = position.end - 1; i > position.header; --i) {
            if (!m_lines[i].trimmed().isEmpty() && !isComment(m_lines[i])) {
                insertAt = i + 1;
                break;
            }
        }
        m_lines.insert(insertAt, newLine);
        return;
    }
    if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
        m_lines.append(QByteArray());
    m_lines.append('[' + section.toUtf8() + ']');
    m_lines.append(newLine);
}
