#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class HistoryDatabase;

// Which of the laptop's database files serves which club server. What a
// laptop knows of a server (its rows, the revisions taken over, the changes
// waiting for it) lives in a file of that server's own, so that rows taken
// over from one server are never sent to another, and switching back finds
// everything as it was.
//
// The first file (`home`, verlauf.sqlite) belongs to the first server the
// laptop works with; a laptop that never had a server keeps its
// measurements there, and the first server chosen gets them. Every further
// server gets a file of its own beside it, named after the server.
class DatabaseFiles
{
public:
    explicit DatabaseFiles(const QString& homeFile) : m_home(homeFile) {}

    const QString& home() const { return m_home; }
    // The file for work with the server `serverKey`: its own file when there
    // is one, else the first file when that belongs to this server or to
    // none yet, else a new file of its own. Nothing when the first file
    // cannot be read (`error` says why).
    std::optional<QString> fileFor(const QString& serverKey, QString* error) const;
    // The file for the laptop alone, while the settings still name the
    // server `namedKey` (empty: none): that server's file if it exists.
    QString fileWithoutServer(const QString& namedKey) const;
    // The file of a server that is not the first one's.
    QString ownFileOf(const QString& serverKey) const;

    // The servers a laptop's database belongs to (those it has worked
    // with; a database of older versions may have several).
    static std::optional<QStringList> serversOf(HistoryDatabase& database);
    // Whether the database holds any athlete or measurement.
    static std::optional<bool> holdsRows(HistoryDatabase& database);
    // Makes the new `file` a copy of the athletes and measurements of
    // `from` for another server: without what `from` knows of its server
    // (revisions, changes waiting, deletions). False and `error` on failure;
    // no file is left then.
    static bool copyRowsTo(HistoryDatabase& from, const QString& file, QString* error);
    // Takes up work with `serverKey` (empty: the laptop alone) in the open
    // `database`. When it last worked with another server or alone, every
    // row it holds is queued for this server, which takes only what it
    // lacks (`*queued` set then). False and `error` on failure.
    static bool takeUp(HistoryDatabase& database, const QString& serverKey, bool* queued,
                       QString* error);

private:
    QString m_home;
};
