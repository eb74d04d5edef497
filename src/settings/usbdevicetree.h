#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct UsbDeviceList;

// The tree of USB devices found at start, as the settings dialog shows and
// saves it.
struct UsbTreeNode
{
    QString text;
    QList<UsbTreeNode> children;
};

// Root nodes in order: "USB-Anschlüsse" with one child per listed device
// (description; then location, serial, chip id and, for the mat, "Kontaktmatte!"),
// "DLL-Version: …", "Gefundene Anschlüsse: …" and, when the mat was found,
// "Kontaktmatte gefunden!". Only the rows the list holds are shown.
QList<UsbTreeNode> BuildUsbDeviceTree(const UsbDeviceList& list, bool matFound);

// The tree as text: one line per node, depth first, as many TABs as the
// node's level, then its text, then CR LF; UTF-8.
QByteArray UsbDeviceTreeText(const QList<UsbTreeNode>& roots);

// Writes the tree's text to `path`, replacing the file as a whole; false and a
// German message when it cannot be written (the previous file stays).
bool SaveUsbDeviceTree(const QList<UsbTreeNode>& roots, const QString& path, QString* errorMessage);
