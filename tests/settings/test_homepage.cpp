/*
 * Checks which texts WebAddressUrl accepts as a link to open: http and https addresses with a host
 * yield a valid QUrl, anything else an invalid one. The address built into the program must pass
 * the same check.
 */
#include "homepage.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestHomePage : public QObject
{
    Q_OBJECT

private slots:
    void onlyWebAddresses_data();
    void onlyWebAddresses();
    void buildTimeAddressIsAWebAddress();
};

void TestHomePage::onlyWebAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << u"https://www.example.org/"_s << true;
    QTest::newRow("http with path and query") << u"http://example.org/a?b=c"_s << true;
    // QUrl turns the scheme into lower case, so the comparison with "https" in onlyWebAddresses
    // holds for this row as well.
    QTest::newRow("scheme in capitals") << u"HTTPS://EXAMPLE.ORG"_s << true;
    QTest::newRow("local file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("bare path to a program") << u"/usr/bin/xterm"_s << false;
    QTest::newRow("relative name") << u"Plenvik.chm"_s << false;
    QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
    QTest::newRow("mail") << u"mailto:info@example.org"_s << false;
    QTest::newRow("other scheme") << u"smb://server/share"_s << false;
    // The scheme is right but the host is empty, so checking the scheme alone would let this one
    // through.
    QTest::newRow("http without host") << u"http:///etc/passwd"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestHomePage::onlyWebAddresses()
{
    QFETCH(QString, text);
    QFETCH(bool, opened);
    const QUrl url = WebAddressUrl(text);
    QCOMPARE(url.isValid(), opened);
    if (opened)
        QVERIFY(url.scheme() == u"http" || url.scheme() == u"https");
}

void TestHomePage::buildTimeAddressIsAWebAddress()
{
    // A wrong address set at build time fails here, with the address in the message.
    QVERIFY2(WebAddressUrl(HomePageAddress()).isValid(), qPrintable(HomePageAddress()));
    QCOMPARE(HardwareVersionText(), u"1.0.0"_s);
}

QTEST_GUILESS_MAIN(TestHomePage)
#include "test_homepage.moc"
