#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// A settings file in the common INI layout, kept as its list of lines so that
// comments, unknown sections and keys and the user's spelling stay where they
// are: setting a value changes or inserts exactly one line (two or three when
// a whole section has to be added).
//
// Reading: lines end with CR LF or LF; "[name]" starts a section; "key=value"
// is a value; lines beginning with ";" are comments. Section and key names
// match regardless of case (ASCII), and blanks around keys and values are
// ignored. When a section or key occurs twice, the first one counts.
// Writing: every line ends with CR LF, values are written as "key=value"
// without blanks, and a new section is set off by one empty line.
class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(const QByteArray& content) { setContent(content); }

    void setContent(const QByteArray& content);
    QByteArray content() const;

    // The largest settings file read (1 MB).
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    // Loads the file. A missing file counts as an empty one; a file that is
    // there but cannot be read gives false and a German message, and leaves
    // this object unchanged. Only a regular file of at most MaxFileSize bytes
    // is read: a directory, FIFO or device of that name, or a larger file,
    // cannot be read.
    bool load(const QString& fileName, QString* errorMessage);
    // Replaces the file as a whole (written to a temporary file first), so a
    // failed write leaves the previous file untouched. False and a German
    // message on failure.
    bool save(const QString& fileName, QString* errorMessage) const;

    // The value of `key` in `section`, blanks around it removed; nothing when
    // the section or key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;
    // Sets the value in place, or adds the key at the end of its section, or
    // adds the section at the end of the file.
    void setValue(QStringView section, QStringView key, QStringView value);
    // Removes the key's line; the section stays, even when it is empty then.
    void removeValue(QStringView section, QStringView key);

    const QList<QByteArray>& lines() const { return m_lines; }

private:
    struct Position
    {
        qsizetype header = -1; // line of "[section]", -1 when missing
        qsizetype end = -1;    // first line after the section
        qsizetype key = -1;    // line of the key, -1 when missing
    };
    Position find(QStringView section, QStringView key) const;

    QList<QByteArray> m_lines; // without line ends, bytes as in the file
};
