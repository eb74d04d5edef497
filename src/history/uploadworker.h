#pragma once

#include "changelistener.h"
#include "historydatabase.h"
#include "historyrecords.h"
#include "measurementrecorder.h"

#include <QObject>
#include <QString>

class QTimer;

#include <optional>

// Sends the measurements waiting in the laptop's database to the club
// server, on a thread of its own: a server that does not answer holds a
// connection attempt for the whole connect timeout, which must not freeze
// the window. The worker keeps its own connections to the laptop's file and
// to the server, since a Qt SQL connection may only be used on the thread
// that opened it; the window's thread keeps writing new measurements
// through its own connection, and the two meet only in the upload queue.
//
// Its functions are called on the worker's thread (through queued
// invocations); it answers with the queued signal uploaded().
//
// Between uploads it listens on its server connection for the server's
// announcements of changes (ChangeListener) and asks for an upload when
// another laptop changed something; a listening connection is checked now
// and then, since a server process that stopped would never announce.

// What one upload achieved, for the window's thread.
struct UploadResult
{
    bool complete = false; // the server has every measurement that waits
    QString error;         // why not (German, with the database's own words)
    ServerFailure failure = ServerFailure::None;
    int setAside = 0;      // changes the server refused in this upload
    SetAsideMeasurement refused; // the last of them, as the laptop lists it (no id: unknown)
    bool restoredServer = false; // the server was found restored from an older dump
    int pulled = 0;              // rows taken over from the server
    bool listening = false;      // the server's announcements of changes are heard
};
Q_DECLARE_METATYPE(UploadResult)
class UploadWorker : public QObject
{
    Q_OBJECT
public:
    explicit UploadWorker(const QString& localFile, QObject* parent = nullptr);

    // The server to send to (its password included), or none. Takes effect
    // at the next upload; an open connection to another server is closed.
    void setServer(const std::optional<DatabaseTarget>& server);
    // The laptop's database in use from now on (another server was chosen).
    void setLocalFile(const QString& localFile);
    // Sends everything that waits, oldest first; then uploaded().
    void upload();
    // How often a listening connection is checked.
    void setListenCheckInterval(int milliseconds);

signals:
    // After each upload.
    void uploaded(const UploadResult& result);
    // Another laptop changed the server, or the listening connection broke:
    // an upload takes the changes over (and listens again).
    void changesAnnounced();

private:
    bool openLocal();
    void checkListening();
    SetAsideMeasurement listedSetAside(const SetAsideMeasurement& refused);

    QString m_localFile;
    HistoryDatabase m_local;
    MeasurementRecorder m_recorder;
    ChangeListener m_listener;
    QTimer* m_listenCheck;
};
