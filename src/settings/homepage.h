#pragma once

#include <QString>
#include <QUrl>

// The maker's home page address, set when the program is built.
QString HomePageAddress();

// The version of the mat's hardware shown in the about dialog.
inline QString HardwareVersionText()
{
    return QStringLiteral("1.0.0");
}

// `text` as a web address to hand to the desktop's browser, or an empty URL
// when it is not an http or https address with a host: the about dialog's
// link must never open a local file or start a program.
QUrl WebAddressUrl(const QString& text);
