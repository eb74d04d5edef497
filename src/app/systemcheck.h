#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What `plenvik --check` and the start-up look at: facts about this computer,
// gathered by CurrentSystemFacts (systemfacts.h) or made up by a test.
struct SystemFacts
{
    // Platform plugins that Qt could load (e.g. "xcb", "wayland", "offscreen").
    QStringList platformPlugins;
    // Qt SQL drivers that are there (QSqlDatabase::drivers()).
    QStringList sqlDrivers;
    // A club server is chosen in the settings, so the PostgreSQL driver is needed.
    bool serverChosen = false;
    // The version of libftdi, empty when it could not be used.
    QString ftdiVersion;
    // The udev rule that lets the logged-in user open the adapter; empty when
    // none of the usual folders has it.
    QString udevRule;
    // The folder of the history database, and whether a file can be written there.
    QString dataFolder;
    bool dataFolderWritable = false;
    // Where sound would go: a sound server's socket or a sound device; empty
    // when there is none.
    QString soundOutput;
};

// One line of the check: what was looked at, whether it is there, and whether
// the program needs it (a missing optional part does not fail the check).
struct SystemCheckLine
{
    bool ok = false;
    bool needed = true;
    QString text; // German, with what to install when missing
};

QList<SystemCheckLine> CheckSystem(const SystemFacts& facts);

// Everything needed is there.
bool SystemCheckPassed(const QList<SystemCheckLine>& lines);

// The lines as printed by `plenvik --check`, one per part, with a closing line.
QString SystemCheckText(const QList<SystemCheckLine>& lines);
