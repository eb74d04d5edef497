/*
 * Probes libftdi by making a context, then returns the library's version text.
 */
#include "libftdiversion.h"

#include <ftdi.h>

QString LibFtdiVersion()
{
    ftdi_context* context = ftdi_new();
    if (!context)
        return QString();
    ftdi_free(context);
    return QString::fromLatin1(ftdi_get_library_version().version_str);
}
