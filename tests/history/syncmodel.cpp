/*
 * Plays random or written-down sequences of operations on three laptops that share one server, and
 * checks that they end up with the same data. A Step names an operation, a laptop and two numbers;
 * Club::perform() turns the numbers into rows that exist at that moment and applies the operation
 * through HistoryDatabase and MeasurementRecorder. On the way it notes what was recorded, owned,
 * corrected, merged and deleted. After the last step settle() syncs every laptop, and check()
 * compares the databases with each other and with those notes. The first failure ends the run.
 */
#include "syncmodel.h"

#include "historytestsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

#include <thread>

namespace SyncModel {

namespace {

struct KindName
{
    StepKind kind;
    const char* name;
};

// Used in both directions, by StepText() and ParseSteps(). A kind without an entry would be
// written as an empty text and could not be read back.
constexpr KindName KindNames[] = {
    {StepKind::CreateAthlete, "athlete"},
    {StepKind::Measure, "measure"},
    {StepKind::Rename, "rename"},
    {StepKind::DeleteMeasurement, "delete-measurement"},
    {StepKind::DeleteAthlete, "delete-athlete"},
    {StepKind::Merge, "merge"},
    {StepKind::Move, "move"},
    {StepKind::Invalid, "invalid"},
    {StepKind::Reevaluate, "reevaluate"},
    {StepKind::Sync, "sync"},
    {StepKind::Offline, "offline"},
    {StepKind::ServerRestart, "restart"},
    {StepKind::ConcurrentSync, "concurrent-sync"},
    {StepKind::SyncWhileCorrecting, "sync-while-correcting"},
    {StepKind::DumpServer, "dump"},
    {StepKind::RestoreServer, "restore"},
};

const QStringList Names = {
    QStringLiteral("Anna Berger"), QStringLiteral("Ben Graf"), QStringLiteral("Lena Özdemir"),
    QStringLiteral("Mia Kaya"),    QStringLiteral("Tom Weiß"), QStringLiteral("Jonas Lind"),
};

// The form without braces has to match the ids as the databases return them, since check() looks
// these texts up among the rows it has read.
QString id(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces);
}

// A measurement's mark and reason in a form that compares.
QString validityText(bool invalid, const QString& reason)
{
    const QString mark = invalid ? QStringLiteral("invalid") : QStringLiteral("valid");
    // A valid measurement that still carries a reason shows it, and so differs from the plain
    // "valid" of one never corrected. An invalid one without a reason reads: invalid "".
    return invalid || !reason.isEmpty() ? QStringLiteral("%1 \"%2\"").arg(mark, reason) : mark;
}

// Every live row of a database in a form that compares.
struct Rows
{
    QMap<QString, QString> athletes;     // id → name/birth year/note
    QMap<QString, QString> measurements; // id → athlete, validity, evaluation, jumps, raw changes
    QMap<QString, QString> validity;     // id → the mark and its reason, as validityText() has it
    // Ids of deleted athletes and measurements alike; check() looks each one up in both maps.
    QSet<QString> tombstones;
    QString error;
};

// Reads a whole database into texts, so that two databases can be compared as maps. The counts of
// jumps and raw changes are gathered first, because the measurement texts are put together from
// them.
Rows readRows(HistoryDatabase& db)
{
    Rows rows;
    QSqlQuery query(db.connection());
    // Runs one statement and calls take() for each row. All statements share the one query, so
    // take() may read the current row but must not start another statement. A failure is added to
    // rows.error and the next statements still run.
    auto each = [&](const char* sql, const std::function<void()>& take) {
        if (!query.exec(QString::fromLatin1(sql))) {
            rows.error += query.lastError().text();
            return;
        }
        while (query.next())
            take();
    };
    each("SELECT id, name, birth_year, note FROM athletes", [&] {
        rows.athletes.insert(
            query.value(0).toString(),
            QStringList{query.value(1).toString(),
                        query.value(2).isNull() ? QString() : query.value(2).toString(),
                        query.value(3).toString()}
                .join(QLatin1Char('/')));
    });
    QMap<QString, int> jumps;
    QMap<QString, QString> jumpUncertainties;
    QMap<QString, int> raw;
    // The sums stand in for comparing every jump. An unknown uncertainty counts as -1, so it
    // differs from a known 0: 100 and unknown give 99, 100 and 0 give 100.
    each("SELECT measurement_id, COUNT(*), SUM(COALESCE(contact_uncertainty_ns, -1)),"
         " SUM(COALESCE(flight_uncertainty_ns, -1)) FROM jumps GROUP BY measurement_id",
         [&] {
             jumps.insert(query.value(0).toString(), query.value(1).toInt());
             jumpUncertainties.insert(query.value(0).toString(), query.value(2).toString() +
                                                                     QLatin1Char('/') +
                                                                     query.value(3).toString());
         });
    each("SELECT measurement_id, COUNT(*) FROM raw_changes GROUP BY measurement_id",
         [&] { raw.insert(query.value(0).toString(), query.value(1).toInt()); });
    each("SELECT id, athlete_id, invalid, invalid_reason, prell_serie, jump_count,"
         " COALESCE(contact_uncertainty_ns, -1), COALESCE(flight_uncertainty_ns, -1),"
         " COALESCE(worst_uncertainty_ns, -1), doubt_accepted FROM measurements",
         [&] {
             const QString key = query.value(0).toString();
             const QString validity =
                 validityText(query.value(2).toInt() != 0, query.value(3).toString());
             rows.validity.insert(key, validity);
             // In one pass: a reason is the user's text.
             // The raw changes' count last: the check of lost ones reads it there.
             rows.measurements.insert(
                 key, QStringLiteral("athlete %1 %2 debounce %3 count %4 jumps %5")
                              .arg(query.value(1).isNull() ? QStringLiteral("-")
                                                           : query.value(1).toString(),
                                   validity, QString::number(query.value(4).toInt()),
                                   QString::number(query.value(5).toInt()),
                                   QString::number(jumps.value(key))) +
                          QStringLiteral(" uncertain %1/%2/%3 jumps %4 accepted %5 raw %6")
                              .arg(query.value(6).toString(), query.value(7).toString(),
                                   query.value(8).toString(), jumpUncertainties.value(key),
                                   query.value(9).toString(), QString::number(raw.value(key))));
         });
    each("SELECT id FROM tombstones", [&] { rows.tombstones.insert(query.value(0).toString()); });
    return rows;
}

// Lists the rows that differ, or gives an empty text if there are none. The first pass finds rows
// missing on the server or different there; the second needs to look only for rows missing here.
template <typename Map> QString differences(const Map& mine, const Map& server)
{
    QStringList lines;
    for (auto it = mine.begin(); it != mine.end(); ++it)
        if (!server.contains(it.key()))
            lines << QStringLiteral("  only here: %1 %2").arg(it.key(), it.value());
        else if (server.value(it.key()) != it.value())
            lines << QStringLiteral("  here %1 %2, server %3")
                         .arg(it.key(), it.value(), server.value(it.key()));
    for (auto it = server.begin(); it != server.end(); ++it)
        if (!mine.contains(it.key()))
            lines << QStringLiteral("  only on the server: %1 %2").arg(it.key(), it.value());
    return lines.join(QLatin1Char('\n'));
}

// Runs a PostgreSQL command line tool against the test server and waits up to a minute. The folder
// that sorts last is used when several versions are installed. A tool that cannot start, takes too
// long or ends with an error gives false, with its error output in the log.
bool runPostgresTool(const DatabaseTarget& server, const QString& program, QStringList arguments)
{
    const QStringList folders =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (folders.isEmpty())
        return false;
    arguments = QStringList{QStringLiteral("-h"), server.host, QStringLiteral("-U"), server.user} +
                arguments;
    QProcess process;
    process.start(QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(folders.last()) + program,
                  arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s: %s", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace

// Writes a step in the form ParseSteps() reads, so a failing sequence can be copied and replayed.
// Laptop 1 measuring with 3 and 5 becomes "measure B 3 5".
QString StepText(const Step& step)
{
    for (const KindName& entry : KindNames)
        if (entry.kind == step.kind)
            return QStringLiteral("%1 %2 %3 %4")
                .arg(QLatin1String(entry.name))
                .arg(QChar(u'A' + step.laptop))
                .arg(step.a)
                .arg(step.b);
    return QString();
}

QString StepsText(const QList<Step>& steps)
{
    QStringList texts;
    for (const Step& step : steps)
        texts << StepText(step);
    return texts.join(QStringLiteral("; "));
}

// The reverse of StepsText(). One step with an unknown name, a wrong number of words or a laptop
// other than A to C rejects the whole text; an empty text is an empty list.
std::optional<QList<Step>> ParseSteps(const QString& text)
{
    QList<Step> steps;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.size() != 4 || words[1].size() != 1)
            return std::nullopt;
        Step step;
        bool known = false;
        for (const KindName& entry : KindNames)
            if (words[0] == QLatin1String(entry.name)) {
                step.kind = entry.kind;
                known = true;
            }
        // 'A' becomes 0 and 'C' 2. Letters outside that range, small ones included, are turned
        // away below, before the value can index a laptop.
        step.laptop = words[1][0].unicode() - u'A';
        step.a = words[2].toInt();
        step.b = words[3].toInt();
        if (!known || step.laptop < 0 || step.laptop > 2)
            return std::nullopt;
        steps.append(step);
    }
    return steps;
}

// The same arguments always give the same steps. mt19937's numbers are fixed by the C++ standard,
// and taking remainders avoids the standard distributions, whose results differ between libraries.
// Changing a weight, their order or the order of the draws below gives an old number another
// sequence.
QList<Step> RandomSteps(quint32 number, int count, bool withServerRestarts)
{
    std::mt19937 random(number);
    // Weights: mostly measuring, correcting and syncing, now and then the
    // rare events that make operations cross.
    const QList<QPair<StepKind, int>> weights = {
        {StepKind::CreateAthlete, 8},  {StepKind::Measure, 14},
        {StepKind::Rename, 5},         {StepKind::DeleteMeasurement, 4},
        {StepKind::DeleteAthlete, 3},  {StepKind::Merge, 4},
        {StepKind::Move, 5},           {StepKind::Invalid, 5},
        {StepKind::Reevaluate, 3},     {StepKind::Sync, 20},
        {StepKind::Offline, 3},        {StepKind::ServerRestart, withServerRestarts ? 1 : 0},
        {StepKind::ConcurrentSync, 3}, {StepKind::SyncWhileCorrecting, 3},
        {StepKind::DumpServer, 1},     {StepKind::RestoreServer, 1},
    };
    // 83 with server restarts and 82 without, so the switch changes the whole sequence and not
    // just the restarts.
    int total = 0;
    for (const auto& weight : weights)
        total += weight.second;
    QList<Step> steps;
    for (int i = 0; i < count; ++i) {
        // Walks along the weights until the draw falls inside one. A draw of 25 passes
        // CreateAthlete (8, leaving 17) and Measure (14, leaving 3) and lands in Rename, as 3 < 5.
        // A weight of 0 can never be hit.
        int draw = int(random() % quint32(total));
        Step step;
        for (const auto& weight : weights) {
            if (draw < weight.second) {
                step.kind = weight.first;
                break;
            }
            draw -= weight.second;
        }
        step.laptop = int(random() % 3);
        step.a = int(random() % 8);
        step.b = int(random() % 8);
        steps.append(step);
    }
    return steps;
}

// The server as a laptop whose network is gone sees it: set, but not there.
DatabaseTarget Club::unreachable() const
{
    // Keeps the kind of database and changes only its place to one that does not exist. For
    // PostgreSQL a host beginning with a slash is a socket folder, so connecting fails at once
    // instead of waiting for a network timeout.
    DatabaseTarget target = m_server;
    if (target.kind == DatabaseTarget::Kind::SQLite)
        target.sqliteFile = QStringLiteral("/nonexistent/plenvik/club.sqlite");
    else
        target.host = QStringLiteral("/nonexistent/plenvik");
    return target;
}

// One simulated computer with its own database file. The recorder is built on db, so it is
// declared after it and destroyed first.
struct Club::Laptop
{
    QString file;
    HistoryDatabase db;
    std::unique_ptr<MeasurementRecorder> recorder;
    bool online = true;

    QList<Athlete> athletes() { return db.athletes().value_or(QList<Athlete>{}); }
    QList<QUuid> measurements()
    {
        QList<QUuid> ids;
        QSqlQuery query(db.connection());
        // A fixed order, so that a step's number picks a defined row; the id decides between equal
        // start times.
        if (query.exec(QStringLiteral("SELECT id FROM measurements ORDER BY started_utc, id")))
            while (query.next())
                ids.append(QUuid::fromString(query.value(0).toString()));
        return ids;
    }
};

Club::Club(const DatabaseTarget& server, const QString& folder) : m_server(server), m_folder(folder)
{
    // Each laptop starts from a deleted file, so nothing of an earlier run is left in the
    // database. A database that does not open is noted in m_failure, and run() then performs no
    // step.
    for (int i = 0; i < 3; ++i) {
        auto laptop = std::make_unique<Laptop>();
        laptop->file =
            QDir(folder).filePath(QStringLiteral("laptop-%1.sqlite").arg(QChar(u'a' + i)));
        QFile::remove(laptop->file);
        if (!laptop->db.open(DatabaseTarget::sqlite(laptop->file)))
            m_failure = laptop->db.lastError();
        laptop->recorder = std::make_unique<MeasurementRecorder>(laptop->db);
        laptop->recorder->setServer(m_server);
        m_laptops.push_back(std::move(laptop));
    }
}

// Defined here because destroying the laptops needs the complete type, which is known only in this
// file.
Club::~Club() = default;

// Returns an empty text if all went well. A failing step is named in front of its message.
// settle() and check() run only after steps without a failure, since a broken run would add
// misleading differences. The failure is kept, so a later run() returns it again.
QString Club::run(const QList<Step>& steps)
{
    for (const Step& step : steps) {
        if (!m_failure.isEmpty())
            break;
        perform(step);
        if (!m_failure.isEmpty())
            m_failure = StepText(step) + QStringLiteral(": ") + m_failure;
    }
    if (m_failure.isEmpty())
        m_failure = settle();
    if (m_failure.isEmpty())
        m_failure = check();
    return m_failure;
}

// Applies one step. What exists is read at the start, and a step that finds nothing to work on
// does nothing, so any sequence can be played, even one with steps taken out.
void Club::perform(const Step& step)
{
    Laptop& laptop = *m_laptops[size_t(step.laptop)];
    HistoryDatabase& db = laptop.db;
    const QList<Athlete> athletes = laptop.athletes();
    const QList<QUuid> measurements = laptop.measurements();
    // The remainder makes every number fit: 7 with three athletes picks index 1.
    auto athleteAt = [&](int number) -> std::optional<Athlete> {
        if (athletes.isEmpty())
            return std::nullopt;
        return athletes[number % athletes.size()];
    };
    auto measurementAt = [&](int number) -> std::optional<QUuid> {
        if (measurements.isEmpty())
            return std::nullopt;
        return measurements[number % measurements.size()];
    };
    const bool queue = true;
    // For operations that must succeed on the laptop's own database whether or not the server can
    // be reached.
    auto require = [&](bool done, const char* what) {
        if (!done)
            m_failure = QStringLiteral("%1 failed: %2").arg(QLatin1String(what), db.lastError());
    };
    auto correct = [&](const Step& correction) {
        // A correction on the laptop's own connection (the window's).
        const std::optional<QUuid> measurement = measurementAt(correction.a);
        if (!measurement)
            return;
        switch (correction.kind) {
        case StepKind::Invalid: {
            const std::optional<MeasurementRecord> record = db.measurement(*measurement);
            if (!record)
                break;
            // Marked or made valid again; now and then marked with a reason,
            // or given another one. Each reason is new, so that one lost on
            // the way shows as a state that no correction made.
            const bool withReason = record->invalid ? correction.b % 3 != 0 : correction.b % 2 != 0;
            // With numbers from 0 to 7 this is b = 4 alone. For a valid measurement the odd
            // numbers then give a reason and 0, 2 and 6 only a mark; for an invalid one 0, 3 and 6
            // make it valid again and the rest give a new reason.
            if (correction.b % 5 == 4) {
                // A doubtful try counted anyway, or no longer.
                require(db.setDoubtAccepted(*measurement, !record->doubtAccepted, queue),
                        "accepted");
            } else if (withReason) {
                const QString reason = QStringLiteral("Fuß übergetreten %1").arg(++m_reasons);
                require(db.setInvalidReason(*measurement, reason, queue), "reason");
                // Each state a correction produces is noted and none is taken back, because with
                // crossing corrections any of them may be the one that lasts.
                m_validities[id(*measurement)].insert(validityText(true, reason));
            } else {
                require(db.setInvalid(*measurement, !record->invalid, queue), "invalid");
                // Changing the mark alone is expected to leave no reason behind, in either
                // direction.
                m_validities[id(*measurement)].insert(validityText(!record->invalid, QString()));
            }
            break;
        }
        case StepKind::Move: {
            // 0 takes the measurement away from any athlete.
            const std::optional<Athlete> to =
                correction.b == 0 ? std::nullopt : athleteAt(correction.b);
            require(db.moveToAthlete(*measurement, to ? to->id : QUuid(), queue), "move");
            // Earlier owners stay in the set: deleting one of them on another laptop may cross
            // with this move and take the measurement along.
            if (to)
                m_owners[id(*measurement)].insert(id(to->id));
            break;
        }
        case StepKind::Reevaluate: {
            std::optional<MeasurementRecord> record = db.measurement(*measurement);
            if (!record || record->jumps.isEmpty())
                return;
            // Another debounce time: one jump fewer or more, never none.
            record->prellSerie = 40 + correction.b * 10;
            // An even number drops the last jump, unless it is the only one; otherwise the first
            // is repeated. The raw changes are left alone, so the count noted in m_rawChanges
            // stays right.
            if (record->jumps.size() > 1 && correction.b % 2 == 0)
                record->jumps.removeLast();
            else
                record->jumps.append(record->jumps.first());
            require(db.replaceEvaluation(*record, queue), "re-evaluation");
            break;
        }
        default:
            break;
        }
    };

    switch (step.kind) {
    case StepKind::CreateAthlete: {
        // Names repeat across laptops: the same person created twice.
        const Athlete athlete{QUuid::createUuid(), Names[step.a % Names.size()],
                              step.b % 2 ? std::optional<int>(2000 + step.b) : std::nullopt,
                              QString()};
        require(db.saveAthlete(athlete, queue), "new athlete");
        break;
    }
    case StepKind::Measure: {
        // 0 records a measurement without an athlete.
        std::optional<Athlete> owner = step.a == 0 ? std::nullopt : athleteAt(step.a);
        if (step.b == 7) {
            // Chosen at the start of a measurement that ended after the
            // athlete was deleted or merged away (here or by a pull).
            QSqlQuery gone(db.connection());
            if (gone.exec(QStringLiteral("SELECT id FROM tombstones WHERE kind = 1 ORDER BY id")) &&
                gone.next())
                owner = Athlete{QUuid::fromString(gone.value(0).toString()), QString(), {}, {}};
        }
        MeasurementRecord record;
        // Odd numbers give a series of 2 + b jumps, with two raw changes each: b = 7 makes 9 jumps
        // and 18 changes. Even ones give a single jump.
        if (step.b % 2) {
            record = sampleSeries(QUuid::createUuid(), owner ? owner->id : QUuid(), 2 + step.b);
            // sampleSeries() stamps a fixed time; the real one puts the series in order with the
            // others.
            record.startedUtc = QDateTime::currentDateTimeUtc();
        } else {
            record = NewMeasurementRecord(MeasurementKind::SingleJump);
            record.athleteId = owner ? owner->id : QUuid();
            record.flightTime = 0.5;
            record.height = 30.65625;
            // The changes lie 500 ms apart, which is the flight time set above.
            record.rawChanges = {{false, 1000, 10}, {true, 500'001'000, 12}};
            // Now and then one less sure than a laptop allows.
            record.flightUncertaintyNs = step.b % 4 == 0 ? 100'500'000 : 22;
        }
        // Noted before the recorder is called, so that a measurement lost at any later point is
        // missed by check().
        m_recorded.insert(id(record.id));
        m_rawChanges.insert(id(record.id), int(record.rawChanges.size()));
        if (owner)
            m_owners[id(record.id)].insert(id(owner->id));
        // A measurement is always kept (held in memory at worst, and
        // written with the next one).
        if (!laptop.recorder->record(record) && laptop.recorder->heldCount() == 0)
            m_failure = QStringLiteral("measurement lost: ") + laptop.recorder->lastError();
        break;
    }
    case StepKind::Rename: {
        std::optional<Athlete> athlete = athleteAt(step.a);
        // Two laptops that rename the same athlete with different numbers make a conflict for the
        // sync to settle.
        if (!athlete)
            return;
        athlete->name = Names[step.b % Names.size()] + QStringLiteral(" (%1)").arg(step.b);
        athlete->note = QStringLiteral("Notiz %1").arg(step.b);
        require(db.saveAthlete(*athlete, queue), "rename");
        break;
    }
    case StepKind::DeleteMeasurement:
        if (const std::optional<QUuid> measurement = measurementAt(step.a)) {
            // Noted before deleting, so check() accepts the measurement's absence from the server.
            m_deletedMeasurements.insert(id(*measurement));
            require(db.deleteMeasurement(*measurement, queue), "deletion");
        }
        break;
    case StepKind::DeleteAthlete:
        if (const std::optional<Athlete> athlete = athleteAt(step.a)) {
            m_deletedAthletes.insert(id(athlete->id));
            require(db.deleteAthlete(athlete->id, queue), "athlete deletion");
        }
        break;
    case StepKind::Merge: {
        const std::optional<Athlete> away = athleteAt(step.a);
        const std::optional<Athlete> kept = athleteAt(step.b);
        // Different numbers may pick the same athlete when there are few, and merging one into
        // itself has no meaning.
        if (!away || !kept || away->id == kept->id)
            return;
        // check() follows this link: the measurements now depend on the kept athlete and may
        // vanish if that one is deleted.
        m_mergedInto[id(away->id)].insert(id(kept->id));
        require(db.mergeAthletes(away->id, *kept, queue), "merge");
        break;
    }
    case StepKind::Move:
    case StepKind::Invalid:
    case StepKind::Reevaluate:
        correct(step);
        break;
    case StepKind::Sync:
        // The result is not looked at, since a sync may fail in the middle of a run. settle()
        // later insists on success.
        if (laptop.online)
            laptop.recorder->upload(); // a failure leaves everything waiting
        break;
    case StepKind::Offline:
        laptop.online = !laptop.online;
        // The recorder keeps a server in both cases; offline it is one that cannot be reached, so
        // changes made meanwhile wait for it.
        laptop.recorder->setServer(laptop.online ? m_server : unreachable());
        break;
    case StepKind::ServerRestart:
        // A SQLite file has no server process to restart, so the step does nothing.
        if (!testingPostgres())
            return;
        if (!controlTestServer(QStringLiteral("stop")) ||
            !controlTestServer(QStringLiteral("start")))
            m_failure = QStringLiteral("the test server did not restart");
        break;
    case StepKind::ConcurrentSync:
    case StepKind::SyncWhileCorrecting: {
        // Syncs on threads of their own, each with its own connections, as
        // the program's sending thread does.
        QList<Laptop*> syncing{&laptop};
        // The neighbour comes from the remainder, so laptop C syncs together with A.
        if (step.kind == StepKind::ConcurrentSync)
            syncing.append(m_laptops[size_t((step.laptop + 1) % 3)].get());
        std::vector<std::thread> threads;
        for (Laptop* one : syncing) {
            if (!one->online)
                continue;
            // File and server are copied into the thread, which opens its own database, because Qt
            // allows a connection to be used only in the thread that created it. Failures are left
            // to settle().
            threads.emplace_back([file = one->file, server = m_server] {
                HistoryDatabase local;
                if (!local.open(DatabaseTarget::sqlite(file)))
                    return;
                MeasurementRecorder recorder(local);
                recorder.setServer(server);
                recorder.upload();
            });
        }
        // The corrections run here on the laptop's own connection while the thread sends from the
        // same file. All three use the step's numbers and so the same measurement, unless it has
        // disappeared meanwhile.
        if (step.kind == StepKind::SyncWhileCorrecting)
            for (StepKind kind : {StepKind::Invalid, StepKind::Move, StepKind::Reevaluate})
                correct({kind, step.laptop, step.a, step.b});
        // Joined before the vector goes out of scope; destroying a thread that can still be joined
        // ends the program.
        for (std::thread& thread : threads)
            thread.join();
        break;
    }
    case StepKind::DumpServer:
    case StepKind::RestoreServer: {
        // Without an earlier dump there is nothing to restore.
        if (step.kind == StepKind::RestoreServer && m_dump.isEmpty())
            return;
        // Every connection to the server is closed first, as the README says.
        for (auto& one : m_laptops)
            one->recorder->setServer(one->online ? m_server : unreachable());
        const QString dump = QDir(m_folder).filePath(QStringLiteral("club.dump"));
        bool done = false;
        if (step.kind == StepKind::DumpServer) {
            // QFile::copy() does not overwrite, so the previous dump has to go first. Only the
            // newest one is kept.
            QFile::remove(dump);
            done = testingPostgres() ? runPostgresTool(m_server, QStringLiteral("pg_dump"),
                                                       {QStringLiteral("-Fc"), QStringLiteral("-f"),
                                                        dump, m_server.databaseName})
                                     : QFile::copy(m_server.sqliteFile, dump);
            m_dump = dump;
        } else if (testingPostgres()) {
            // The order matters and each tool runs only if the one before succeeded: the database
            // is dropped, created empty and then filled.
            done = runPostgresTool(m_server, QStringLiteral("dropdb"),
                                   {QStringLiteral("--force"), m_server.databaseName}) &&
                   runPostgresTool(m_server, QStringLiteral("createdb"), {m_server.databaseName}) &&
                   runPostgresTool(m_server, QStringLiteral("pg_restore"),
                                   {QStringLiteral("-d"), m_server.databaseName, dump});
        } else {
            // The log files belong to the database being replaced. SQLite could otherwise apply an
            // old -wal to the restored file.
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(m_server.sqliteFile + QLatin1String(suffix));
            done = QFile::copy(dump, m_server.sqliteFile);
        }
        if (!done)
            m_failure = QStringLiteral("dump or restore failed");
        break;
    }
    }
}

// Brings every laptop online and syncs them all until they should agree, giving an empty text on
// success. Unlike a Sync step, a failed upload here is a failure of the run.
QString Club::settle()
{
    for (auto& laptop : m_laptops)
        if (!laptop->online) {
            laptop->online = true;
            laptop->recorder->setServer(m_server);
        }
    // Two rounds are needed: in the first, laptop A syncs before B and C have sent their changes,
    // and the second brings those back to it.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < m_laptops.size(); ++i) {
            Laptop& laptop = *m_laptops[i];
            // Measurements still held in memory must reach the laptop's database first, so that
            // the upload can include them.
            if (!laptop.recorder->flush())
                return QStringLiteral("laptop %1 holds measurements it cannot write: %2")
                    .arg(QChar(u'A' + int(i)))
                    .arg(laptop.recorder->lastError());
            if (!laptop.recorder->upload())
                return QStringLiteral("laptop %1 does not sync: %2")
                    .arg(QChar(u'A' + int(i)))
                    .arg(laptop.recorder->lastError());
        }
    return QString();
}

// Judges the final state and collects every problem instead of stopping at the first. Agreement
// alone is not enough, as all databases could have lost the same row; the notes taken in perform()
// show that.
QString Club::check()
{
    HistoryDatabase server;
    if (!server.open(m_server))
        return server.lastError();
    const Rows onServer = readRows(server);
    if (!onServer.error.isEmpty())
        return onServer.error;
    QStringList problems;
    for (size_t i = 0; i < m_laptops.size(); ++i) {
        Laptop& laptop = *m_laptops[i];
        const QChar name(u'A' + int(i));
        const Rows mine = readRows(laptop.db);
        const QString athletes = differences(mine.athletes, onServer.athletes);
        const QString measurements = differences(mine.measurements, onServer.measurements);
        if (!athletes.isEmpty())
            problems << QStringLiteral("laptop %1, athletes:\n%2").arg(name).arg(athletes);
        if (!measurements.isEmpty())
            problems << QStringLiteral("laptop %1, measurements:\n%2").arg(name).arg(measurements);
        // An empty queue shows that the changes were sent, and not merely that the rows happen to
        // agree.
        if (laptop.db.uploadQueueLength() != 0)
            problems << QStringLiteral("laptop %1 still has %2 changes waiting")
                            .arg(name)
                            .arg(laptop.db.uploadQueueLength());
        if (laptop.db.setAsideCount() != 0)
            problems << QStringLiteral("laptop %1 has changes set aside").arg(name);
    }
    // Nothing deleted that no operation deleted: a measurement may be gone
    // only when it, or an athlete it ever belonged to (or one that athlete
    // was merged into), was deleted.
    auto deletedOnPurpose = [&](const QString& measurement) {
        if (m_deletedMeasurements.contains(measurement))
            return true;
        // Needed for the search to end: one laptop may merge X into Y while another merges Y into
        // X.
        QSet<QString> seen;
        QList<QString> open = m_owners.value(measurement).values();
        while (!open.isEmpty()) {
            const QString athlete = open.takeLast();
            if (seen.contains(athlete))
                continue;
            seen.insert(athlete);
            if (m_deletedAthletes.contains(athlete))
                return true;
            open += m_mergedInto.value(athlete).values();
        }
        return false;
    };
    for (const QString& measurement : m_recorded)
        if (!onServer.measurements.contains(measurement) && !deletedOnPurpose(measurement))
            problems << QStringLiteral("measurement %1 lost").arg(measurement);
    // Relies on readRows() putting the count last. The space before "raw" and the end of the text
    // frame the number, so 4 does not match 14. A measurement nobody recorded has 0 as its
    // expected count.
    for (auto it = onServer.measurements.begin(); it != onServer.measurements.end(); ++it)
        if (!it.value().endsWith(QStringLiteral(" raw %1").arg(m_rawChanges.value(it.key()))))
            problems
                << QStringLiteral("measurement %1 lost raw changes: %2").arg(it.key(), it.value());
    // The server's mark and reason of each measurement is one a correction
    // gave it (or it was never corrected).
    for (auto it = onServer.validity.begin(); it != onServer.validity.end(); ++it)
        if (it.value() != validityText(false, QString()) &&
            !m_validities.value(it.key()).contains(it.value()))
            problems << QStringLiteral("measurement %1 is %2, which no correction made")
                            .arg(it.key(), it.value());
    // A row that exists beside its own tombstone was brought back by some later sync, for example
    // from a laptop that had not yet heard of the deletion.
    for (const QString& gone : onServer.tombstones)
        if (onServer.measurements.contains(gone) || onServer.athletes.contains(gone))
            problems << QStringLiteral("deletion of %1 undone").arg(gone);
    // An empty text means that every check passed.
    return problems.join(QLatin1Char('\n'));
}

} // namespace SyncModel
