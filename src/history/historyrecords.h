#pragma once

#include "jumpkind.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <optional>

// One athlete of the history. Measurements refer to the id, so a renamed
// athlete keeps every measurement.
struct Athlete
{
    QUuid id;
    QString name;
    std::optional<int> birthYear;
    QString note;

    bool operator==(const Athlete&) const = default;
};

// The kinds of measurement; the numbers are stored in the database.
enum class MeasurementKind
{
    SingleJump = 1,
    Contact = 2,
    Series = 3,
};

// How far a timed value may be off: the sum of the uncertainties of the
// two changes of the mat that bound it (ns). Unknown for values kept before
// the program kept it, and for values loaded from a file.
inline constexpr qint64 UnknownUncertainty = -1;

// One jump of a series: the contact and the flight that follows it.
struct JumpRecord
{
    double contactTime = 0; // s
    double flightTime = 0;  // s
    double height = 0;      // cm
    qint64 contactUncertaintyNs = UnknownUncertainty;
    qint64 flightUncertaintyNs = UnknownUncertainty;

    bool operator==(const JumpRecord&) const = default;
};

// One change of the mat as the measuring loop saw it.
struct RawChange
{
    bool pressed = false;
    qint64 timeNs = 0;        // since the loop's clock start
    qint64 uncertaintyNs = 0; // how late the change may have been seen

    bool operator==(const RawChange&) const = default;
};

// A finished measurement as it is kept. A single jump keeps its contact
// time, flight time, height and EKA in the result fields and no jumps; a
// contact keeps only its contact time; a series keeps its jumps and, as its
// contact time, the contact after the last jump (the measured table's last
// row; 0 when that has none); its other result fields hold nothing.
struct MeasurementRecord
{
    QUuid id;
    QUuid athleteId; // null: no athlete chosen
    MeasurementKind kind = MeasurementKind::SingleJump;
    QDateTime startedUtc; // millisecond precision
    QString computer;
    qint32 prellSerie = 0;  // ms
    qint32 zeitSerie = 0;   // s
    double contactTime = 0; // s
    double flightTime = 0;  // s
    double height = 0;      // cm
    double eka = 0;         // s
    // How a single jump was done and, for a drop jump, its fall height.
    JumpKind jumpKind = JumpKind::Free;
    int fallHeightCm = 0;
    // Marked invalid afterwards: kept and shown, left out of bests and means.
    bool invalid = false;
    // Why, when the user gave a reason; empty for a valid measurement.
    QString invalidReason;
    // The uncertainties of a single jump's or a contact's contact time and
    // of a single jump's flight time.
    qint64 contactUncertaintyNs = UnknownUncertainty;
    qint64 flightUncertaintyNs = UnknownUncertainty;
    // A doubtful try (a value less sure than the laptop's limit) counts
    // once the coach accepted it.
    bool doubtAccepted = false;
    QList<JumpRecord> jumps;
    QList<RawChange> rawChanges;

    bool operator==(const MeasurementRecord&) const = default;
};

// What the history table shows of one measurement, without its jumps.
struct MeasurementSummary
{
    QUuid id;
    QUuid athleteId;
    MeasurementKind kind = MeasurementKind::SingleJump;
    QDateTime startedUtc;
    int jumpCount = 0;          // a single jump counts as one, a contact as none
    double bestHeight = 0;      // cm
    double meanHeight = 0;      // cm
    double meanContactTime = 0; // s; 0 when nothing was timed
    double eka = 0;             // s; a single jump's, else 0
    double flightTime = 0;      // s; a single jump's, else 0
    JumpKind jumpKind = JumpKind::Free;
    int fallHeightCm = 0;
    bool invalid = false;
    QString invalidReason;
    // The least sure of its timed values (a series: of all its jumps), as
    // in MeasurementRecord; a single jump's or contact's own two values.
    qint64 worstUncertaintyNs = UnknownUncertainty;
    qint64 contactUncertaintyNs = UnknownUncertainty;
    qint64 flightUncertaintyNs = UnknownUncertainty;
    bool doubtAccepted = false;

    // Reactive strength index: mean height in m / mean contact time in s;
    // nothing without a contact time or a height.
    std::optional<double> reactiveStrengthIndex() const;
};

// The figures of the summary, computed from a record's own values.
MeasurementSummary SummaryOf(const MeasurementRecord& record);
// The uncertainty of the least sure timed value of `record` (UnknownUncertainty
// when one of them is unknown, or it has none).
qint64 WorstUncertainty(const MeasurementRecord& record);
// A try (a single jump or a contact) whose least sure value is less sure
// than `limitUs` allows and that the coach has not accepted: it is shown
// marked, counts for nothing best or mean, and a testing day offers it
// again. A series is never a doubtful try; its values are marked one by one.
bool IsDoubtfulTry(const MeasurementSummary& summary, qint32 limitUs);

// A new record with a fresh id, stamped now, on this computer.
MeasurementRecord NewMeasurementRecord(MeasurementKind kind);

// The German name of a kind as files hold it ("Einzelsprung", "Kontakt",
// "Serie"); windows translate it.
QString MeasurementKindName(MeasurementKind kind);

// A change made on this laptop that the club server has not applied yet.
// Each has an id of its own, so the server applies it once however often
// it is sent; the server numbers every change it applies (the revision).
enum class OperationKind
{
    NewMeasurement = 1, // subject: the measurement (read from the laptop when sent)
    SaveAthlete = 2,    // subject: the athlete; athlete: its new name, birth year, note
    DeleteMeasurement = 3,
    DeleteAthlete = 4, // with all of its measurements
    MergeAthletes = 5, // subject: merged away; athlete: the one kept
    AddAthlete = 6,    // subject: the athlete, added only where missing; athlete: its data
    // subject: a measurement corrected here (moved, marked, evaluated
    // again); the server's copy is replaced by the laptop's when sent.
    UpdateMeasurement = 7,
};

struct SyncOperation
{
    QUuid id;
    OperationKind kind = OperationKind::NewMeasurement;
    QUuid subject;
    Athlete athlete; // SaveAthlete, MergeAthletes, AddAthlete
    // DeleteAthlete: the measurements deleted with the athlete here, which
    // go on the server too even where another laptop has moved them meanwhile.
    QList<QUuid> measurements;
    // UpdateMeasurement: what was corrected ("athlete", "invalid" with its
    // reason, "evaluation"), which alone replaces the server's values, so
    // that two laptops correcting different things of one measurement both
    // count.
    // Empty: the whole row replaces the server's copy.
    QStringList fields;
};

// A new operation on `subject`, with an id of its own.
inline SyncOperation NewOperation(OperationKind kind, const QUuid& subject,
                                  const Athlete& athlete = Athlete())
{
    SyncOperation operation;
    operation.id = QUuid::createUuid();
    operation.kind = kind;
    operation.subject = subject;
    operation.athlete = athlete;
    return operation;
}

// What a deleted row leaves behind, so that no laptop brings it back.
enum class TombstoneKind
{
    Athlete = 1,
    Measurement = 2,
};

struct Tombstone
{
    QUuid id;
    TombstoneKind kind = TombstoneKind::Measurement;
    QUuid mergedInto; // an athlete merged into another one
};

// The server's changes after a revision, up to `upTo`.
struct ServerChanges
{
    qint64 upTo = 0;
    // The operation the server applied as revision `upTo` (empty at 0).
    QString lastOperation;
    // Each athlete's and measurement's own revision on the server.
    QHash<QUuid, qint64> revisions;
    QList<Athlete> athletes;
    QList<MeasurementRecord> measurements;
    // Measurements sent without their raw changes: the laptop holds them
    // already, and a measurement's raw changes never change.
    QSet<QUuid> rawChangesHeld;
    // Measurements left out: the laptop holds them as the server does; only
    // their revisions (in `revisions`) are new.
    QSet<QUuid> exactHere;
    QList<Tombstone> tombstones;
};
