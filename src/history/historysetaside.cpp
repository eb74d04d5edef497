// The changes the club server refused: set aside in the outbox with the
// server's reason, listed, put back in line, or discarded.

#include "historydatabase.h"
#include "historysql.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

using namespace HistorySql;

namespace {

// Gives the free functions' messages here the translation context of HistoryDatabase, so they are
// looked up with that class's own texts.
struct Texts
{
    Q_DECLARE_TR_FUNCTIONS(HistoryDatabase)
};

} // namespace

// A value in the refused column is the whole mark: the row keeps its position and payload, so
// sendAgain can undo this by clearing that one column.
bool HistoryDatabase::setAside(const QUuid& operationId, const QString& reason)
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE outbox SET refused = ? WHERE id = ?"));
    // An empty reason has to be stored as '' and not as NULL, or the operation would still count
    // as waiting in line.
    query.addBindValue(notNull(reason));
    query.addBindValue(idText(operationId));
    return execute(query, Texts::tr("Die abgelehnte Messung lässt sich nicht zurückstellen"));
}

std::optional<QList<SetAsideMeasurement>> HistoryDatabase::setAsideMeasurements()
{
    m_lastError.clear();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // The subject is a measurement or an athlete, and may have no row here, so both joins are
    // LEFT. With no measurement found, or one without athlete, COALESCE tries the subject itself
    // as an athlete id; if that matches nothing either, the name is NULL.
    query.prepare(QStringLiteral(
        "SELECT o.id, o.kind, m.started_utc, m.kind, a.name, o.payload, o.refused FROM outbox o"
        " LEFT JOIN measurements m ON m.id = o.subject"
        " LEFT JOIN athletes a ON a.id = COALESCE(m.athlete_id, o.subject)"
        " WHERE o.refused IS NOT NULL ORDER BY o.position"));
    if (!execute(query, Texts::tr("Die zurückgestellten Messungen lassen sich nicht lesen")))
        return std::nullopt;
    QList<SetAsideMeasurement> result;
    while (query.next()) {
        SetAsideMeasurement item;
        item.id = idFrom(query.value(0));
        item.operation = OperationKind(query.value(1).toInt());
        if (!query.value(2).isNull())
            item.startedUtc = timeFrom(query.value(2));
        // Without a measurement row the kind is NULL, which toInt() reads as 0; it is raised to 1,
        // while a stored 2 stays 2.
        item.kind = MeasurementKind(std::max(1, query.value(3).toInt()));
        item.athleteName = query.value(4).toString();
        // A saved athlete as the server refused it, not as it is here now.
        const bool savedAthlete = item.operation == OperationKind::SaveAthlete ||
                                  item.operation == OperationKind::AddAthlete;
        // If an athlete was refused as "Anna" and is now "Anne" here, the list shows "Anna".
        if ((item.athleteName.isEmpty() || savedAthlete) && !query.value(5).toString().isEmpty() &&
            item.operation != OperationKind::DeleteAthlete)
            item.athleteName = athleteFromPayload(query.value(5).toString()).name;
        item.reason = query.value(6).toString();
        result.append(item);
    }
    return result;
}

// Both joins of setAsideMeasurements go by primary key and add no rows, so this equals the length
// of that list. Returns -1 on failure, as 0 is a valid count.
int HistoryDatabase::setAsideCount()
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM outbox WHERE refused IS NOT NULL")) ||
        !query.next()) {
        fail(Texts::tr("Die zurückgestellten Messungen lassen sich nicht lesen"),
             query.lastError());
        return -1;
    }
    return query.value(0).toInt();
}

// The position is untouched, so an operation returns to its old place in the order, not to the
// end. The first failing id ends the loop.
bool HistoryDatabase::sendAgain(const QList<QUuid>& operationIds)
{
    m_lastError.clear();
    for (const QUuid& id : operationIds) {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("UPDATE outbox SET refused = NULL WHERE id = ?"));
        query.addBindValue(idText(id));
        if (!execute(query, Texts::tr("Die Messung lässt sich nicht erneut vormerken")))
            return false;
    }
    return true;
}

bool HistoryDatabase::discardSetAside(const QUuid& operationId)
{
    m_lastError.clear();
    const QString what = Texts::tr("Die zurückgestellte Änderung lässt sich nicht verwerfen");
    QSqlQuery query(m_db);
    // Only while it is set aside: one sent meanwhile, or replaced by a
    // newer edit, is no longer the change the question named.
    query.prepare(QStringLiteral("DELETE FROM outbox WHERE id = ? AND refused IS NOT NULL"));
    query.addBindValue(idText(operationId));
    if (!execute(query, what))
        return false;
    // A DELETE that matches no row still succeeds, so only the row count tells that nothing was
    // discarded.
    if (query.numRowsAffected() == 0) {
        m_lastError = what + QStringLiteral(": ") + Texts::tr("Sie ist nicht mehr zurückgestellt.");
        return false;
    }
    return true;
}
