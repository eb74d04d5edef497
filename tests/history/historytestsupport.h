#pragma once

#include "historydatabase.h"
#include "historyrecords.h"

#include <QString>

// The history tests run against a SQLite file, or, when the test run set
// PLENVIK_TEST_DATABASE=postgresql, against the throw-away PostgreSQL
// server of postgres-server.sh.
bool testingPostgres();

// A new, empty database named `name`: a file in `folder`, or a database
// created afresh on the test server. Empty kind/name on failure (see `error`).
DatabaseTarget freshTestDatabase(const QString& name, const QString& folder, QString* error);

// Stops or starts the test server ("stop", "start"); false on failure.
bool controlTestServer(const QString& command);

// A series of `jumps` jumps with awkward doubles and raw changes, stamped at a fixed time.
MeasurementRecord sampleSeries(const QUuid& id, const QUuid& athlete, int jumps);
