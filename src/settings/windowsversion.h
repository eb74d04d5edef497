#pragma once

#include <QString>

// The name of a Windows version and its version line, from the numbers the
// platform reports: "<name>\r\n<major>.<minor> (Build <build>) <service pack>".
// The build number is shown as a signed 32-bit number, the service-pack text
// up to its first NUL. When the platform's call failed the text is empty.
QString WindowsVersionText(quint32 major, quint32 minor, quint32 build, const QString& servicePack,
                           bool callSucceeded = true);

// What the about dialog shows for the running operating system, two lines
// separated by CR LF. This build does not run on Windows, so it names the
// operating system as it names itself (e.g. "Debian GNU/Linux 12 (bookworm)")
// and, on the second line, its kernel and the kernel's version.
QString OperatingSystemVersionText();
