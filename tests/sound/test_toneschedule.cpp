// Which tone sounds when: measurements scripted as events on a millisecond
// time line, and the tones that come due, in order, with their moments.

#include "toneschedule.h"
#include "tonestream.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Scripts and expected lists are written in milliseconds while the schedule works in nanoseconds,
// so times are multiplied by this on the way in and divided on the way out.
constexpr qint64 MsNs = 1'000'000;

// Gives the short names used in the expected lists; a countdown tone reads as "beep" there. A Tone
// value without a case would come out as an empty name and make the comparison fail.
QString toneName(Tone tone)
{
    switch (tone) {
    case Tone::Ready:
        return u"ready"_s;
    case Tone::Countdown:
        return u"beep"_s;
    case Tone::End:
        return u"end"_s;
    case Tone::Click:
        return u"click"_s;
    }
    return {};
}

// Runs a script such as "series 0 5; contact 1000; land 1000; ended 6000":
// statements "<event> <ms> [seconds]" in time order. Before each event the
// tones due by then sound, and at the end all that remain. Returns the
// tones as "<tone> <ms>" in the order they sounded.
QStringList sounded(const QString& script, bool click)
{
    ToneSchedule schedule;
    schedule.setLandingClick(click);
    QStringList heard;
    // Notes the moment a tone belongs to, not the moment it was fetched. A tone planned for 6000
    // but fetched at 6250 is therefore still listed as "end 6000".
    auto hear = [&](qint64 nowNs) {
        for (const ScheduledTone& tone : schedule.takeDue(nowNs))
            heard << u"%1 %2"_s.arg(toneName(tone.tone)).arg(tone.atNs / MsNs);
    };
    for (const QString& statement : script.split(u';', Qt::SkipEmptyParts)) {
        // simplified() removes the space left after each semicolon; without that the first word
        // would be empty and the statement would end in qFatal.
        const QStringList words = statement.simplified().split(u' ');
        const QString event = words.value(0);
        // A missing or unreadable time counts as 0, because value() gives an empty string past the
        // end of the list and toLongLong() turns that into 0.
        const qint64 at = words.value(1).toLongLong() * MsNs;
        // Due tones must leave the schedule before the event can change the plan. With "ended
        // 6250" the end tone planned for 6000 is fetched here first, so the late report neither
        // moves nor doubles it.
        hear(at);
        if (event == u"series")
            schedule.seriesStarted(at, words.value(2).toInt());
        else if (event == u"single")
            schedule.singleJumpStarted(at);
        else if (event == u"contactpage")
            schedule.contactStarted(at);
        else if (event == u"first")
            schedule.seriesFirstContact(at);
        else if (event == u"land")
            schedule.landed(at);
        else if (event == u"ended")
            schedule.seriesEnded(at);
        else if (event == u"stopped")
            schedule.measurementEnded(at);
        else
            qFatal("unknown event %s", qPrintable(event));
        // The event may itself have made a tone due at its own moment, such as the ready tone of a
        // start. Fetching again keeps that tone ahead of those of the next statement.
        hear(at);
    }
    // No moment lies beyond this limit, so a tone still planned after the last event shows up in
    // the list and cannot go unnoticed.
    hear(std::numeric_limits<qint64>::max());
    return heard;
}

} // namespace

class TestToneSchedule : public QObject
{
    Q_OBJECT
private slots:
    void tonesOfScriptedMeasurements_data();
    void tonesOfScriptedMeasurements();
    void activeFromStartToEnd();
    void toneSamplesRiseAtOnceAndFollowTheVolume();
    void streamMixesATonesIntoSilenceFromTheNextRead();
};

void TestToneSchedule::tonesOfScriptedMeasurements_data()
{
    // Column names and types must match the QFETCH lines of the test that reads these rows.
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("click");
    QTest::addColumn<QStringList>("expected");

    // A 5-second series: its time counts from the first contact at 1 s.
    const QString series = u"series 0 5; first 1000; land 1000; land 1600; land 2200;"_s;
    // Contact at 1000 plus 5 s puts the end at 6000 and the beeps 3, 2 and 1 s earlier, at 3000,
    // 4000 and 5000. With the click off, the landings add nothing.
    QTest::newRow("series, time up")
        << series + u"land 5800; ended 6001"_s << false
        << QStringList{u"ready 0"_s, u"beep 3000"_s, u"beep 4000"_s, u"beep 5000"_s, u"end 6000"_s};
    QTest::newRow("series, clicks at landings")
        << series + u"ended 6001"_s << true
        << QStringList{u"ready 0"_s,   u"click 1000"_s, u"click 1600"_s, u"click 2200"_s,
                       u"beep 3000"_s, u"beep 4000"_s,  u"beep 5000"_s,  u"end 6000"_s};
    // The loop reports the end late (a busy window): the end tone keeps its time, once.
    QTest::newRow("series, end reported late")
        << series + u"ended 6250"_s << false
        << QStringList{u"ready 0"_s, u"beep 3000"_s, u"beep 4000"_s, u"beep 5000"_s, u"end 6000"_s};
    // Stopping at 4500 drops the beep planned for 5000 and brings the end tone forward from 6000
    // to 4500.
    QTest::newRow("series, Stop before the countdown ends")
        << series + u"ended 4500"_s << false
        << QStringList{u"ready 0"_s, u"beep 3000"_s, u"beep 4000"_s, u"end 4500"_s};
    QTest::newRow("series, Stop before the first contact")
        << u"series 0 30; ended 2000"_s << false << QStringList{u"ready 0"_s, u"end 2000"_s};
    // Nobody steps on: the series' time counts from its start.
    QTest::newRow("series without contact")
        << u"series 0 5; ended 5001"_s << false
        << QStringList{u"ready 0"_s, u"beep 2000"_s, u"beep 3000"_s, u"beep 4000"_s, u"end 5000"_s};
    // Contact at 500 plus 2 s ends at 2500. The beeps would belong at -500, 500 and 1500; only the
    // one after the contact is expected.
    QTest::newRow("series shorter than the countdown")
        << u"series 0 2; first 500; ended 2501"_s << false
        << QStringList{u"ready 0"_s, u"beep 1500"_s, u"end 2500"_s};
    // The second landing sounds the end at 1500, and the stop reported 2 ms later must not add
    // another tone.
    QTest::newRow("single jump") << u"single 0; land 800; land 1500; stopped 1502"_s << false
                                 << QStringList{u"ready 0"_s, u"end 1500"_s};
    QTest::newRow("single jump with click: the landing that ends it sounds the end")
        << u"single 0; land 800; land 1500; stopped 1502"_s << true
        << QStringList{u"ready 0"_s, u"click 800"_s, u"end 1500"_s};
    // Stopping before the second landing gives no end tone, and a landing reported after the stop
    // stays silent.
    QTest::newRow("single jump stopped in the air")
        << u"single 0; land 800; stopped 1200; land 1500"_s << false << QStringList{u"ready 0"_s};
    QTest::newRow("contact") << u"contactpage 0; land 700; stopped 900"_s << true
                             << QStringList{u"ready 0"_s, u"click 700"_s};
    // A series started again at once: the first one's plan is gone.
    QTest::newRow("series after series")
        << u"series 0 5; first 100; ended 3000; series 3100 5; ended 3500"_s << false
        << QStringList{u"ready 0"_s, u"beep 2100"_s, u"end 3000"_s, u"ready 3100"_s, u"end 3500"_s};
}

void TestToneSchedule::tonesOfScriptedMeasurements()
{
    QFETCH(QString, script);
    QFETCH(bool, click);
    QFETCH(QStringList, expected);
    QCOMPARE(sounded(script, click), expected);
}

// Follows the schedule's state without any contact: a 5-second series from 0 has its first beep at
// 5000 - 3000 = 2000 ms. Ending it makes the schedule inactive at once, although the end tone
// still has to be fetched before nextDueNs() becomes empty.
void TestToneSchedule::activeFromStartToEnd()
{
    ToneSchedule schedule;
    QVERIFY(!schedule.active());
    schedule.seriesStarted(0, 5);
    QVERIFY(schedule.active());
    QCOMPARE(schedule.nextDueNs(), std::optional<qint64>(0));
    schedule.takeDue(0);
    QCOMPARE(schedule.nextDueNs(), std::optional<qint64>(2000 * MsNs));
    schedule.seriesEnded(1000 * MsNs);
    QVERIFY(!schedule.active());
    schedule.takeDue(1000 * MsNs);
    QCOMPARE(schedule.nextDueNs(), std::nullopt);
}

void TestToneSchedule::toneSamplesRiseAtOnceAndFollowTheVolume()
{
    const int rate = 48000;
    const std::vector<qint16> loud = toneSamples(Tone::Countdown, rate, 1.0);
    const std::vector<qint16> soft = toneSamples(Tone::Countdown, rate, 0.25);
    QCOMPARE(int(loud.size()), shapeOf(Tone::Countdown).durationMs * rate / 1000);
    // Largest absolute sample in the half-open range from `from` to `to`; the caller keeps `to`
    // within the vector.
    auto peak = [](const std::vector<qint16>& samples, size_t from, size_t to) {
        int most = 0;
        for (size_t i = from; i < to; ++i)
            most = std::max(most, std::abs(int(samples[i])));
        return most;
    };
    // Silent at both ends (no crack), at full height after 5 ms.
    QVERIFY(std::abs(loud.front()) < 100);
    QVERIFY(std::abs(loud.back()) < 1000);
    // At 48 samples per millisecond, 240 to 480 is the stretch from 5 to 10 ms.
    QVERIFY(peak(loud, 240, 480) > 30000);
    // A quarter of the 16-bit full scale of 32768 is 8192, so the volume must scale the samples
    // linearly.
    QVERIFY(std::abs(peak(soft, 240, 480) - 8192) < 200);
    // The end tone has its two parts.
    QCOMPARE(int(toneSamples(Tone::End, rate, 1.0).size()),
             (shapeOf(Tone::End).durationMs + shapeOf(Tone::End).secondDurationMs) * rate / 1000);
}

void TestToneSchedule::streamMixesATonesIntoSilenceFromTheNextRead()
{
    ToneStream stream(48000);
    // Unbuffered matters here: a buffering QIODevice would read ahead, and a tone started after
    // the first read would come only after the silence already fetched.
    QVERIFY(stream.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    // 960 bytes are 480 samples of 16 bits, or 10 ms at 48 kHz.
    QByteArray silence = stream.read(960);
    QCOMPARE(silence, QByteArray(960, '\0'));
    stream.play(Tone::Click, 1.0);
    const std::vector<qint16> click = toneSamples(Tone::Click, 48000, 1.0);
    // Reads 100 samples more than the click has, to see that the stream returns to silence and
    // still fills the whole request.
    const QByteArray read = stream.read(qint64(click.size() + 100) * 2);
    QCOMPARE(read.size(), qsizetype(click.size() + 100) * 2);
    const auto* samples = reinterpret_cast<const qint16*>(read.constData());
    QVERIFY(std::equal(click.begin(), click.end(), samples));
    QVERIFY(std::all_of(samples + click.size(), samples + click.size() + 100,
                        [](qint16 s) { return s == 0; }));
    // Silence counts like sound: 480 samples from the first read plus everything from the second.
    QCOMPARE(stream.samplesRead(), qint64(480 + click.size() + 100));
}

// The guiless main creates only a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestToneSchedule)
#include "test_toneschedule.moc"
