#pragma once

#include <QStringList>
#include <QTranslator>

// The interface speaks German, the language of the program's own texts, or
// English from the translation compiled into the program.
enum class InterfaceLanguage
{
    German,
    English
};

// The language for a user whose interface languages are `uiLanguages` (most
// wanted first, as QLocale::uiLanguages() gives them, e.g. "en-GB", "de",
// "C"): the first of them that is English or German; German when neither
// is among them.
InterfaceLanguage InterfaceLanguageFor(const QStringList& uiLanguages);

// The texts of one interface language, in effect while the object lives:
// the program's texts (English only; German needs none) and Qt's own texts
// (German from Qt's translations; Qt's source texts are English). Needs a
// QCoreApplication.
class InterfaceTranslators
{
public:
    explicit InterfaceTranslators(InterfaceLanguage language);
    ~InterfaceTranslators();
    InterfaceTranslators(const InterfaceTranslators&) = delete;
    InterfaceTranslators& operator=(const InterfaceTranslators&) = delete;

    // False when a translation the language needs is missing; the program
    // then shows those texts untranslated. Qt's German texts come from the
    // package qt6-translations-l10n.
    bool complete() const { return m_complete; }

private:
    QTranslator m_program;
    QTranslator m_qt;
    bool m_complete = true;
};
