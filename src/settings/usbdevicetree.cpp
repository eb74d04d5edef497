/*
 * Turns the list of USB devices into a tree of plain text nodes and writes such a tree to a file.
 * BuildUsbDeviceTree makes the nodes, UsbDeviceTreeText flattens them into indented lines, and
 * SaveUsbDeviceTree passes those bytes to ReplaceFileWith. The functions share no state, so a tree
 * can be built once, shown and saved later.
 */
#include "usbdevicetree.h"

#include "mataccess.h"
#include "replacefile.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Writes the node before its children, which go one level deeper: a device at level 1 gets one
// TAB, its serial number two.
void appendText(const UsbTreeNode& node, int level, QByteArray& text)
{
    text += QByteArray(level, '\t');
    text += node.text.toUtf8();
    text += "\r\n";
    for (const UsbTreeNode& child : node.children)
        appendText(child, level + 1, text);
}

} // namespace

QList<UsbTreeNode> BuildUsbDeviceTree(const UsbDeviceList& list, bool matFound)
{
    const QString matDescription = QString::fromLatin1(MatDeviceDescription);
    UsbTreeNode devices{QStringLiteral("USB-Anschlüsse"), {}};
    // The smaller of the two numbers keeps the index inside the rows, even if the count is higher.
    const quint32 shown = std::min<quint32>(list.count, UsbDeviceList::RowCount);
    for (quint32 i = 0; i < shown; ++i) {
        const UsbDeviceRow& row = list.rows[i];
        UsbTreeNode device{row.description, {}};
        device.children = {{row.location, {}}, {row.serial, {}}, {row.chipId, {}}};
        // The mat is recognised by its description alone, which must match exactly, including
        // upper and lower case.
        if (row.description == matDescription)
            device.children.append({QStringLiteral("Kontaktmatte!"), {}});
        devices.children.append(device);
    }
    QList<UsbTreeNode> roots{devices,
                             {QStringLiteral("DLL-Version: ") + list.libraryVersion, {}},
                             {QStringLiteral("Gefundene Anschlüsse: ") + list.countText, {}}};
    if (matFound)
        roots.append({QStringLiteral("Kontaktmatte gefunden!"), {}});
    return roots;
}

QByteArray UsbDeviceTreeText(const QList<UsbTreeNode>& roots)
{
    QByteArray text;
    for (const UsbTreeNode& root : roots)
        appendText(root, 0, text);
    return text;
}

bool SaveUsbDeviceTree(const QList<UsbTreeNode>& roots, const QString& path, QString* errorMessage)
{
    QString reason;
    if (!ReplaceFileWith(path, UsbDeviceTreeText(roots), &reason)) {
        if (errorMessage)
            *errorMessage = QCoreApplication::translate(
                                "UsbDeviceTree", "Die Datei „%1“ kann nicht geschrieben werden: %2")
                                .arg(path, reason);
        return false;
    }
    return true;
}
