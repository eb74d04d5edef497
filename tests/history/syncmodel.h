#pragma once

#include "historydatabase.h"
#include "measurementrecorder.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <random>

// A club in miniature for the randomized sync test: three laptops (SQLite
// files) and one server, driven by a list of steps. A step names its
// laptop and picks its athletes and measurements by number among those the
// laptop holds when the step runs, so a list stays meaningful when steps
// are left out (which is how a failing list is shrunk).
namespace SyncModel {

enum class StepKind
{
    CreateAthlete, // on laptop; `a` picks a name, shared by the laptops
    Measure,       // a single jump or a short series for athlete `a` (0: none)
    Rename,        // athlete `a`
    DeleteMeasurement,
    DeleteAthlete,
    Merge,      // athlete `a` into athlete `b`
    Move,       // measurement `a` to athlete `b` (0: none)
    Invalid,    // measurement `a` marked (or unmarked), or given a reason (by `b`)
    Reevaluate, // measurement `a` evaluated again
    Sync,
    Offline,             // the laptop leaves the server (or comes back)
    ServerRestart,       // the server stops and starts again
    ConcurrentSync,      // this laptop and the next one sync at the same moment
    SyncWhileCorrecting, // the laptop syncs on its own thread while corrections are made
    DumpServer,
    RestoreServer, // back to the last dump
};

struct Step
{
    StepKind kind = StepKind::Sync;
    int laptop = 0;
    int a = 0;
    int b = 0;
};

QString StepText(const Step& step);
// Steps as StepText writes them, separated by ";". Nothing when one is unreadable.
std::optional<QList<Step>> ParseSteps(const QString& text);
QString StepsText(const QList<Step>& steps);
// `count` random steps from the generator started at `number`.
QList<Step> RandomSteps(quint32 number, int count, bool withServerRestarts);

// Runs steps against one fresh server and three fresh laptops, then brings
// every laptop online and syncs each twice, and checks the end: every
// laptop equal to the server, nothing lost that no operation deleted, no
// deletion undone. Empty when all holds, else what failed.
class Club
{
public:
    // `server` is empty and fresh; `folder` holds the laptops' files and dumps.
    Club(const DatabaseTarget& server, const QString& folder);
    ~Club();

    QString run(const QList<Step>& steps);

private:
    struct Laptop;
    void perform(const Step& step);
    DatabaseTarget unreachable() const;
    QString settle();
    QString check();

    DatabaseTarget m_server;
    QString m_folder;
    std::vector<std::unique_ptr<Laptop>> m_laptops;
    QString m_dump;
    QString m_failure;
    // What the operations made, to tell lost rows from deleted ones.
    QSet<QString> m_recorded;                  // measurement ids
    QMap<QString, int> m_rawChanges;           // measurement id → raw changes recorded
    QSet<QString> m_deletedMeasurements;       // deleted on purpose
    QSet<QString> m_deletedAthletes;           // deleted on purpose
    QMap<QString, QSet<QString>> m_owners;     // measurement id → every athlete it was given to
    QMap<QString, QSet<QString>> m_mergedInto; // athlete id → athletes merged into it
    QMap<QString, QSet<QString>> m_validities; // measurement id → each mark and reason given
    int m_reasons = 0;                         // reasons given so far
};

} // namespace SyncModel
