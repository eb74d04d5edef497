/*
 * Supplies the address fixed at build time and lets through only text that parses as a web link.
 */
#include "homepage.h"

#ifndef PLENVIK_HOMEPAGE
#error "PLENVIK_HOMEPAGE must be defined by the build"
#endif

QString HomePageAddress()
{
    return QStringLiteral(PLENVIK_HOMEPAGE);
}

QUrl WebAddressUrl(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme(); // QUrl keeps schemes in lower case
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return QUrl();
    return url;
}
