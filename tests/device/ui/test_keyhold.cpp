// The simulated mat's key: only the first press and the real release count,
// also when the window system does not mark a repeat as one.
#include "keyhold.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct KeyEvent
{
    bool press;
    quint64 timestamp;
    bool autoRepeat;
};

KeyEvent down(quint64 t, bool repeat = false)
{
    return {true, t, repeat};
}
KeyEvent up(quint64 t, bool repeat = false)
{
    return {false, t, repeat};
}

} // namespace

Q_DECLARE_METATYPE(QList<KeyEvent>)

class TestKeyHold : public QObject
{
    Q_OBJECT

private slots:
    void onlyRealChangesPass_data();
    void onlyRealChangesPass();
    void lettingGoStepsOffAtOnce();
};

void TestKeyHold::onlyRealChangesPass_data()
{
    QTest::addColumn<QList<KeyEvent>>("events");
    QTest::addColumn<QList<bool>>("changes");
    QTest::newRow("held, repeats marked")
        << QList<KeyEvent>{down(100),     up(700, true),   down(700, true),
                           up(730, true), down(730, true), up(2100)}
        << QList<bool>{true, false};
    // As seen under load: some pairs arrive as a plain release and press of
    // one moment; with the mouse the same stand gives one contact.
    QTest::newRow("held, repeat pairs not marked")
        << QList<KeyEvent>{down(100),  up(700, true),  down(700, true),  up(1569),
                           down(1569), up(1600, true), down(1600, true), up(1898),
                           down(1898), up(2100)}
        << QList<bool>{true, false};
    QTest::newRow("held, the server repeats presses only")
        << QList<KeyEvent>{down(100), down(600), down(630), down(660), up(2100)}
        << QList<bool>{true, false};
    QTest::newRow("two real stands") << QList<KeyEvent>{down(100), up(600), down(1100), up(1400)}
                                     << QList<bool>{true, false, true, false};
    QTest::newRow("a short step off between two stands")
        << QList<KeyEvent>{down(100), up(600), down(601), up(900)}
        << QList<bool>{true, false, true, false};
    QTest::newRow("release without a press") << QList<KeyEvent>{up(100)} << QList<bool>{};
    QTest::newRow("only repeats") << QList<KeyEvent>{down(100, true), up(100, true)}
                                  << QList<bool>{};
}

void TestKeyHold::onlyRealChangesPass()
{
    QFETCH(QList<KeyEvent>, events);
    QFETCH(QList<bool>, changes);
    KeyHold hold(std::chrono::milliseconds(30));
    QSignalSpy spy(&hold, &KeyHold::changed);
    // Back to back: all arrive within the delay, whatever the machine's load.
    for (const KeyEvent& e : events) {
        if (e.press)
            hold.press(e.timestamp, e.autoRepeat);
        else
            hold.release(e.timestamp, e.autoRepeat);
    }
    QVERIFY(spy.isEmpty()); // nothing passes on before its delay
    QTRY_VERIFY(hold.settled());
    QList<bool> got;
    for (const QList<QVariant>& args : spy)
        got << args.at(0).toBool();
    QCOMPARE(got, changes);
    QCOMPARE(hold.held(), !changes.isEmpty() && changes.last());
}

void TestKeyHold::lettingGoStepsOffAtOnce()
{
    KeyHold hold(std::chrono::milliseconds(30));
    QSignalSpy spy(&hold, &KeyHold::changed);
    hold.press(100, false);
    QTRY_VERIFY(hold.held());
    // The window loses the keyboard while the key is held; the release goes elsewhere.
    hold.letGo();
    QVERIFY(!hold.held());
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.last().at(0).toBool(), false);
    // A press still waiting is dropped as well.
    hold.press(200, false);
    hold.letGo();
    QTest::qWait(90);
    QVERIFY(hold.settled());
    QCOMPARE(spy.size(), 2);
    // And the next press counts again.
    hold.press(300, false);
    QTRY_VERIFY(hold.held());
}

QTEST_GUILESS_MAIN(TestKeyHold)
#include "test_keyhold.moc"
