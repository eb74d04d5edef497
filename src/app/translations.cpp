/*
 * Picks English or German from the user's language list and installs the matching translator for
 * as long as the InterfaceTranslators object lives.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

InterfaceLanguage InterfaceLanguageFor(const QStringList& uiLanguages)
{
    // The first supported language wins: fr, en, de gives English. Without a match, or with an
    // empty list, German is used.
    for (const QString& name : uiLanguages) {
        switch (QLocale(name).language()) {
        case QLocale::English:
            return InterfaceLanguage::English;
        case QLocale::German:
            return InterfaceLanguage::German;
        default:
            break;
        }
    }
    return InterfaceLanguage::German;
}

InterfaceTranslators::InterfaceTranslators(InterfaceLanguage language)
{
    bool loaded = false;
    if (language == InterfaceLanguage::English) {
        loaded = m_program.load(QStringLiteral(":/i18n/plenvik_en.qm"));
        if (loaded)
            QCoreApplication::installTranslator(&m_program);
    } else {
        loaded = m_qt.load(QStringLiteral("qtbase_de"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (loaded)
            QCoreApplication::installTranslator(&m_qt);
    }
    m_complete = loaded;
}

InterfaceTranslators::~InterfaceTranslators()
{
    // Removing a translator that was never installed does nothing, so both are removed
    // unconditionally.
    QCoreApplication::removeTranslator(&m_program);
    QCoreApplication::removeTranslator(&m_qt);
}
