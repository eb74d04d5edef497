/*
 * Reads and replaces the name and value pairs of the table day_state. DatabaseFiles keeps its last
 * server there too, so write touches only the names it is given. Both functions work on the
 * caller's open connection and report through an optional message.
 */
#include "daystore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(DayStore)
};

// Prefers the database's own words and falls back to Qt's full text when they are blank; a null
// `error` drops the message.
void say(QString* error, const QString& text, const QSqlError& cause)
{
    if (error)
        *error = text.arg(cause.databaseText().trimmed().isEmpty() ? cause.text()
                                                                   : cause.databaseText());
}

} // namespace

std::optional<QMap<QString, QString>> DayStore::read(QSqlDatabase& db, QString* error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name, value FROM day_state"))) {
        say(error, Texts::tr("Der Testtag lässt sich nicht lesen: %1"), query.lastError());
        return std::nullopt;
    }
    QMap<QString, QString> values;
    while (query.next())
        values.insert(query.value(0).toString(), query.value(1).toString());
    return values;
}

bool DayStore::write(QSqlDatabase& db, const QMap<QString, QString>& values, QString* error)
{
    // Opens its own transaction, so the caller must not be inside one.
    if (!db.transaction()) {
        say(error, Texts::tr("Der Testtag lässt sich nicht speichern: %1"), db.lastError());
        return false;
    }
    QSqlQuery remove(db);
    QSqlQuery insert(db);
    remove.prepare(QStringLiteral("DELETE FROM day_state WHERE name = ?"));
    insert.prepare(QStringLiteral("INSERT INTO day_state (name, value) VALUES (?, ?)"));
    // Deleting first lets the same insert serve new and existing names.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        remove.addBindValue(it.key());
        insert.addBindValue(it.key());
        // "No athlete" is an empty text; a null one would be bound as NULL.
        insert.addBindValue(it.value().isNull() ? QStringLiteral("") : it.value());
        if (!remove.exec() || !insert.exec()) {
            // The insert does not run when the delete fails, so the delete's error is looked at
            // first. The cause is copied before finish() and rollback() can reset it.
            const QSqlError cause =
                remove.lastError().isValid() ? remove.lastError() : insert.lastError();
            remove.finish();
            insert.finish();
            db.rollback();
            say(error, Texts::tr("Der Testtag lässt sich nicht speichern: %1"), cause);
            return false;
        }
    }
    if (!db.commit()) {
        say(error, Texts::tr("Der Testtag lässt sich nicht speichern: %1"), db.lastError());
        db.rollback();
        return false;
    }
    return true;
}
