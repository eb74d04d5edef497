#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class QSqlDatabase;

// The result of a timing check, kept in the history (table timing_checks):
// when, on which adapter and how the mat was read, and the figures.
struct TimingCertificate
{
    QUuid id;
    QDateTime checkedUtc;
    QString adapterSerial;
    QString chipType;
    bool inAdapter = false;  // sampled in the adapter (bit-bang), else modem status
    int rateHz = 0;          // the adapter's sample rate; 0 with modem status
    qint64 resolutionNs = 0; // the reads' (or samples') median period at the changes
    int commanded = 0;
    int missed = 0;
    int extra = 0;
    qint64 medianDelayNs = 0;
    qint64 p99SpreadNs = 0;
    qint64 maxSpreadNs = 0;
    QString programVersion;

    friend bool operator==(const TimingCertificate&, const TimingCertificate&) = default;
};

// The certificates in a history database (SQLite or PostgreSQL). Failures
// leave a German message in `error` and the database as it was.
namespace TimingCertificates {

bool add(QSqlDatabase& db, const TimingCertificate& certificate, QString* error = nullptr);
// The newest certificate of the adapter with this serial number. Nothing
// when there is none, or (with `error` set) when it cannot be read.
std::optional<TimingCertificate> latestFor(QSqlDatabase& db, const QString& adapterSerial,
                                           QString* error = nullptr);
// Every certificate, oldest first.
std::optional<QList<TimingCertificate>> all(QSqlDatabase& db, QString* error = nullptr);

} // namespace TimingCertificates
