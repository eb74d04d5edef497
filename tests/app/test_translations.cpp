/*
 * Checks that the interface language follows the user's list of UI languages, and that the
 * translators bring Qt's standard buttons and the program's own texts into that language. The
 * choice is tested as a plain function of the list. The other two tests build an
 * InterfaceTranslators object for a given language and look up texts while it lives; its effect
 * must end with it. Each test takes its cases from the _data function of the same name.
 */
#include "translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTranslations : public QObject
{
    Q_OBJECT
private slots:
    void languageFollowsTheUiLanguages_data();
    void languageFollowsTheUiLanguages();
    void standardButtonsFollowTheLanguage_data();
    void standardButtonsFollowTheLanguage();
    void programTextsFollowTheLanguage_data();
    void programTextsFollowTheLanguage();
};

void TestTranslations::languageFollowsTheUiLanguages_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<bool>("english");
    const auto row = [](const char* name, const QStringList& languages, bool english) {
        QTest::newRow(name) << languages << english;
    };
    row("English (US)", {u"en-US"_s, u"en"_s}, true);
    row("English (GB)", {u"en-GB"_s}, true);
    // The underscore form of a locale name has to be understood like the hyphenated one.
    row("English, underscore", {u"en_AU"_s}, true);
    row("German", {u"de-DE"_s, u"de"_s}, false);
    row("Austrian German", {u"de-AT"_s}, false);
    row("English before German", {u"en-US"_s, u"de-DE"_s}, true);
    row("German before English", {u"de-CH"_s, u"en-US"_s}, false);
    row("French only", {u"fr-FR"_s, u"fr"_s}, false);
    // The first entry that is German or English decides. French is skipped, so the English behind
    // it wins here, while in the next row German comes first.
    row("French, then English", {u"fr-FR"_s, u"en-GB"_s}, true);
    row("French, then German, then English", {u"fr"_s, u"de"_s, u"en"_s}, false);
    // C and POSIX name no language and are skipped like French; a list with nothing else in it
    // does not give English.
    row("C locale", {u"C"_s}, false);
    row("POSIX locale", {u"POSIX"_s}, false);
    row("C, then English", {u"C"_s, u"en-US"_s}, true);
    row("nothing", {}, false);
}

void TestTranslations::languageFollowsTheUiLanguages()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(bool, english);
    QCOMPARE(InterfaceLanguageFor(uiLanguages) == InterfaceLanguage::English, english);
}

void TestTranslations::standardButtonsFollowTheLanguage_data()
{
    QTest::addColumn<InterfaceLanguage>("language");
    QTest::addColumn<QStringList>("yesNoCancel");
    QTest::newRow("German") << InterfaceLanguage::German
                            << QStringList{u"Ja"_s, u"Nein"_s, u"Abbrechen"_s};
    QTest::newRow("English") << InterfaceLanguage::English
                             << QStringList{u"Yes"_s, u"No"_s, u"Cancel"_s};
}

void TestTranslations::standardButtonsFollowTheLanguage()
{
    QFETCH(InterfaceLanguage, language);
    QFETCH(QStringList, yesNoCancel);
    // Created before the box and alive until the test ends, so the button texts are looked up with
    // the translators in place.
    const InterfaceTranslators translators(language);
    QVERIFY(translators.complete());
    QMessageBox box(QMessageBox::Question, QStringLiteral("Beenden"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    auto text = [&](QMessageBox::StandardButton b) {
        // Button texts may carry the & of a keyboard shortcut, which the expected words leave out.
        return box.button(b)->text().remove(QLatin1Char('&'));
    };
    QCOMPARE(text(QMessageBox::Yes), yesNoCancel[0]);
    QCOMPARE(text(QMessageBox::No), yesNoCancel[1]);
    QCOMPARE(text(QMessageBox::Cancel), yesNoCancel[2]);
}

void TestTranslations::programTextsFollowTheLanguage_data()
{
    QTest::addColumn<InterfaceLanguage>("language");
    QTest::addColumn<QString>("settings");
    QTest::newRow("German") << InterfaceLanguage::German << u"&Einstellungen"_s;
    QTest::newRow("English") << InterfaceLanguage::English << u"&Settings"_s;
}

void TestTranslations::programTextsFollowTheLanguage()
{
    QFETCH(InterfaceLanguage, language);
    QFETCH(QString, settings);
    // Looked up anew at each call, so the result shows which translators are installed at that
    // moment. The source text is German, so the English row is the one that proves a translation.
    const auto menuText = [] { return QCoreApplication::translate("TFormMain", "&Einstellungen"); };
    {
        const InterfaceTranslators translators(language);
        QVERIFY(translators.complete());
        QCOMPARE(menuText(), settings);
    }
    // Gone with the object: the source texts again.
    QCOMPARE(menuText(), u"&Einstellungen"_s);
    // A text from Qt's own context must fall back too: after the German run it may not stay
    // Abbrechen.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
}

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
