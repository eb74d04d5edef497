/*
 * Checks two pure mappings with data tables: a USB bus, port path and address packed into a 32-bit
 * location ID, and a libftdi return code turned into an FT_STATUS. Each _data slot fills the rows,
 * and Qt Test runs the slot of the same name once per row. No device is opened.
 */
#include "libftdierrors.h"

#include <QTest>

#include <vector>

using namespace LibFtdi;

// Lets Call be stored in a QVariant, which the "call" column and its QFETCH need.
Q_DECLARE_METATYPE(LibFtdi::Call)

class TestLibFtdiErrors : public QObject
{
    Q_OBJECT

private slots:
    void locationId_data();
    void locationId();
    void status_data();
    void status();
};

void TestLibFtdiErrors::locationId_data()
{
    QTest::addColumn<int>("bus");
    QTest::addColumn<std::vector<quint8>>("ports");
    QTest::addColumn<int>("address");
    // Cells must have exactly the column's type, hence the u suffix on the expected values.
    QTest::addColumn<quint32>("expected");

    QTest::newRow("root-hub port") << 1 << std::vector<quint8>{2} << 5 << 0x01200000u;
    // The bus fills the top byte, then each port takes four bits from bit 20 downwards: 0x01, 1, 4
    // gives 0x0114 in the upper half.
    QTest::newRow("behind a hub") << 1 << std::vector<quint8>{1, 4} << 7 << 0x01140000u;
    QTest::newRow("six tiers") << 3 << std::vector<quint8>{1, 2, 3, 4, 5, 15} << 9 << 0x0312345Fu;
    QTest::newRow("bus 255") << 255 << std::vector<quint8>{9} << 2 << 0xFF900000u;
    // Paths that do not fit fall back to the device address.
    QTest::newRow("port above 15") << 2 << std::vector<quint8>{16, 1} << 0x11 << 0x02000011u;
    // Six ports use up the 24 bits below the bus, so a seventh has no room: bus 1 and address 0x7f
    // remain.
    QTest::newRow("seven tiers") << 1 << std::vector<quint8>{1, 1, 1, 1, 1, 1, 1} << 0x7f
                                 << 0x0100007Fu;
    QTest::newRow("no path") << 4 << std::vector<quint8>{} << 1 << 0x04000001u;
}

void TestLibFtdiErrors::locationId()
{
    QFETCH(int, bus);
    QFETCH(std::vector<quint8>, ports);
    QFETCH(int, address);
    QFETCH(quint32, expected);
    QCOMPARE(encodeLocationId(quint8(bus), ports.data(), int(ports.size()), quint8(address)),
             expected);
}

void TestLibFtdiErrors::status_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("code");
    QTest::addColumn<FT_STATUS>("expected");

    QTest::newRow("success is FT_OK") << Call::OpenByDescription << 0 << FT_STATUS(FT_OK);
    // Positive results count as success too, not just 0.
    QTest::newRow("a count is FT_OK") << Call::FindAll << 3 << FT_STATUS(FT_OK);
    QTest::newRow("open: not found")
        << Call::OpenByDescription << -3 << FT_STATUS(FT_DEVICE_NOT_FOUND);
    QTest::newRow("open: held elsewhere")
        << Call::OpenByDescription << -5 << FT_STATUS(FT_DEVICE_NOT_OPENED);
    QTest::newRow("open: reset failed") << Call::OpenByDescription << -6 << FT_STATUS(FT_IO_ERROR);
    QTest::newRow("open: device list failed")
        << Call::OpenByDescription << -12 << FT_STATUS(LibraryError);
    // The same code depends on the call: -3 is "not found" when opening, but out of memory here
    // and LibraryError for Close.
    QTest::newRow("find: out of memory")
        << Call::FindAll << -3 << FT_STATUS(FT_INSUFFICIENT_RESOURCES);
    QTest::newRow("strings: open failed")
        << Call::GetStrings << -4 << FT_STATUS(FT_DEVICE_NOT_OPENED);
    QTest::newRow("strings: transfer failed") << Call::GetStrings << -8 << FT_STATUS(FT_IO_ERROR);
    QTest::newRow("strings: wrong arguments")
        << Call::GetStrings << -1 << FT_STATUS(FT_INVALID_PARAMETER);
    QTest::newRow("modem status: transfer")
        << Call::PollModemStatus << -1 << FT_STATUS(FT_IO_ERROR);
    QTest::newRow("modem status: no device")
        << Call::PollModemStatus << -2 << FT_STATUS(FT_DEVICE_NOT_OPENED);
    // Codes without a mapping of their own for the call end up as LibraryError.
    QTest::newRow("rts: unknown code") << Call::SetRts << -9 << FT_STATUS(LibraryError);
    QTest::newRow("close: release failed") << Call::Close << -1 << FT_STATUS(FT_IO_ERROR);
    QTest::newRow("close: context invalid") << Call::Close << -3 << FT_STATUS(LibraryError);
}

void TestLibFtdiErrors::status()
{
    QFETCH(Call, call);
    QFETCH(int, code);
    QFETCH(FT_STATUS, expected);
    QCOMPARE(statusFor(call, code), expected);
}

QTEST_GUILESS_MAIN(TestLibFtdiErrors)
#include "test_libftdierrors.moc"
