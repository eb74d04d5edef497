#pragma once

#include "databasetarget.h"

#include <QString>

#include <optional>

// libpq's password file, read as libpq reads it, so that the program can
// tell what libpq did with it: the program itself never keeps a password.

// The file libpq reads: PGPASSFILE, else ~/.pgpass.
QString PasswordFilePath();
// False when libpq ignores the file: missing, not a regular file, or one
// that its group or others may read or write.
bool PasswordFileUsable(const QString& file);

// A line of the password file.
struct PasswordFileLine
{
    QString file;
    int number = 0;   // from 1
    QString password; // never shown nor written anywhere
};

// The line libpq takes the password for `target` from: the first whose
// host, port, database and user each match (`*` matches any value; a
// backslash makes the next character plain, so `\:` and `\\` stand for
// ":" and "\"); the host of a socket in libpq's default folder, and no
// host, are matched as "localhost". With `anyDatabase` the first line for
// the host, port and user whatever database it names. Nothing when libpq
// takes no password from the file: `target` has one of its own, PGPASSWORD
// is set, the file is missing or ignored, or no line matches.
std::optional<PasswordFileLine> PasswordFileLineFor(const DatabaseTarget& target,
                                                    bool anyDatabase = false);

// "host:port:database:user" of `target` as its line in the password file
// begins (for messages; without a password).
QString PasswordFileKey(const DatabaseTarget& target);

// The message for a password from the file that the server refused: the
// file and the line to correct; the question for the password follows it.
QString PasswordFileRefusedMessage(const DatabaseTarget& target, const PasswordFileLine& line);
