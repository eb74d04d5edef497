/*
 * Shows the about dialog and checks its texts, its link, the ways to close it and its layout in
 * the interface languages. Fixture keeps the version text together with the dialog built on it,
 * and replaces openUrl so that addresses are recorded and no browser starts. The texts are checked
 * after show(), because a changed version appears at the next showing. The layout test repeats the
 * check of the description's lines under translation.
 */
#include "tformabout.h"

#include "homepage.h"
#include "layoutcheck.h"
#include "windowsversion.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Fixture
{
    // Stands before the dialog because members are built in this order and the dialog is given
    // this string. The dialog picks up a later change at its next showing, so the string has to
    // live as long as the dialog.
    QString softwareVersion = u"1.0"_s;
    TFormAbout dialog{softwareVersion};
    QList<QUrl> opened;

    Fixture()
    {
        // The lambda holds a pointer to this Fixture, so the object must not be moved or copied.
        // It returns true like an opener that succeeded.
        dialog.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    bool show()
    {
        dialog.show();
        return QTest::qWaitForWindowExposed(&dialog);
    }
    // Searches by object name, so the names set in the dialog are part of what these tests depend
    // on.
    QLabel* label(const char* name) const
    {
        return dialog.findChild<QLabel*>(QString::fromLatin1(name));
    }
};

// The description's lines fit its box without wrapping or scrolling.
void verifyMemoLinesFit(QPlainTextEdit* memo)
{
    const QFontMetrics metrics(memo->font());
    const QStringList lines = memo->toPlainText().split(u'\n');
    // The document keeps its margin on both sides, so it is taken off twice: a viewport of 200
    // with a margin of 4 leaves 192 for the text.
    const int room = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
    for (const QString& line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) <= room, qPrintable(line));
    // Lines are counted by line breaks in the text, which matches the shown lines only because the
    // loop above has ruled out wrapping.
    QVERIFY(lines.size() * metrics.lineSpacing() <=
            memo->viewport()->height() - 2 * int(memo->document()->documentMargin()));
}

} // namespace

class TestTFormAbout : public QObject
{
    Q_OBJECT

private slots:
    void showingFillsTheTexts();
    void linkOpensOnlyWebAddresses_data();
    void linkOpensOnlyWebAddresses();
    void okAndCloseButtonClose();
    void layoutFitsTheTexts_data();
    void layoutFitsTheTexts();
};

void TestTFormAbout::showingFillsTheTexts()
{
    Fixture f;
    QVERIFY(f.show());
    QCOMPARE(f.label("LblSVersion")->text(), u"1.0"_s);
    QCOMPARE(f.label("LblHVersion")->text(), u"1.0.0"_s);
    QCOMPARE(f.label("LblHomePage")->text(), HomePageAddress());
    QString system = OperatingSystemVersionText();
    // The system text separates its lines with CR LF, the label with LF alone.
    system.replace(u"\r\n"_s, u"\n"_s);
    QCOMPARE(f.label("LblWinVersion")->text(), system);
    QVERIFY(!f.label("Image1")->pixmap().isNull());
    // The window icon comes in its small renderings as well.
    const QList<QSize> sizes = f.dialog.windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(32, 32)) && sizes.contains(QSize(256, 256)));
    auto* memo = f.dialog.findChild<QPlainTextEdit*>(u"Memo1"_s);
    QCOMPARE(memo->toPlainText(),
             u"Messprogramm zur Erfassung von \nKontakt-/Flugzeiten sowie der \n"
             u"daraus berechneten \nSprunghöhen."_s);
    verifyMemoLinesFit(memo);

    // The main window fills in the version later; the next showing shows it.
    f.dialog.hide();
    f.softwareVersion = u"1.0.0.1"_s;
    QVERIFY(f.show());
    QCOMPARE(f.label("LblSVersion")->text(), u"1.0.0.1"_s);
}

void TestTFormAbout::linkOpensOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("opened");
    // An empty caption means that the label keeps the address it was built with.
    QTest::newRow("build-time address") << QString() << true;
    QTest::newRow("https") << u"https://www.example.org/"_s << true;
    QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("program") << u"/usr/bin/xterm"_s << false;
    QTest::newRow("help file") << u"Plenvik.chm"_s << false;
}

// The address is taken from the label's text at the moment of the click, so changing the text is
// enough to try other targets. A local file, a program path and a bare file name must all be
// refused.
void TestTFormAbout::linkOpensOnlyWebAddresses()
{
    QFETCH(QString, caption);
    QFETCH(bool, opened);
    Fixture f;
    QVERIFY(f.show());
    QLabel* link = f.label("LblHomePage");
    if (!caption.isEmpty())
        link->setText(caption);
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(f.opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(f.opened[0], QUrl(link->text()));
    // From the keyboard as well.
    link->setFocus();
    QTest::keyClick(link, Qt::Key_Return);
    // The count runs on from the mouse click: 1 after the click, 2 after Return, or still 0 for a
    // refused address.
    QCOMPARE(f.opened.size(), opened ? 2 : 0);
    QVERIFY(f.dialog.isVisible());
}

void TestTFormAbout::okAndCloseButtonClose()
{
    Fixture f;
    QVERIFY(f.show());
    QTest::mouseClick(f.dialog.findChild<QPushButton*>(u"BitBtnClose"_s), Qt::LeftButton);
    QVERIFY(!f.dialog.isVisible());
    // Shows the same dialog again, so closing by the button must leave it usable.
    QVERIFY(f.show());
    QVERIFY(f.dialog.close());
    QVERIFY(!f.dialog.isVisible());
}

void TestTFormAbout::layoutFitsTheTexts_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    QTest::addColumn<InterfaceLanguage>("language");
    // Entry i belongs to names[i] below, so the two arrays must keep the same order and length.
    // The language suffix keeps the pictures of one version apart.
    const std::pair<const char*, QString> versions[] = {
        {"before the main window is shown", u"1.0"_s},
        {"file version", u"1.0.0.1"_s},
        {"no build", u"No Build"_s}};
    const QString names[] = {u"info-1.0"_s, u"info"_s, u"info-nobuild"_s};
    for (const layoutcheck::Language& l : layoutcheck::languages()) {
        for (int i = 0; i < 3; ++i) {
            QTest::addRow("%s, %s", versions[i].first, l.name)
                << versions[i].second << names[i] + l.grabSuffix << l.language;
        }
    }
}

void TestTFormAbout::layoutFitsTheTexts()
{
    QFETCH(QString, version);
    QFETCH(QString, name);
    QFETCH(InterfaceLanguage, language);
    // Declared before the fixture, so the translation is in place when the dialog is built and
    // goes away after it.
    const InterfaceTranslators translators(language);
    Fixture f;
    f.softwareVersion = version;
    QVERIFY(f.show());
    QVERIFY(f.dialog.width() >= 320 && f.dialog.height() >= 240);
    layoutcheck::verifyNothingClippedOrOverlapping(&f.dialog);
    verifyMemoLinesFit(f.dialog.findChild<QPlainTextEdit*>(u"Memo1"_s));
    // A check that fails inside a helper returns from the helper only. Asking here keeps a faulty
    // layout from being grabbed.
    if (QTest::currentTestFailed())
        return;
    layoutcheck::grabIfAsked(&f.dialog, name);
}

QTEST_MAIN(TestTFormAbout)
#include "test_tformabout.moc"
