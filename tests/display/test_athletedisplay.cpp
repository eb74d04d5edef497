// The texts of the display for the athlete: which value is large, what goes
// below it, and numbers in the interface's locale.
#include "athletedisplay.h"

#include <QtTest>

// Registers the struct with Qt's meta type system. addColumn and QFETCH below need that to keep a
// reading in the test table.
Q_DECLARE_METATYPE(DisplayReading)

class TestAthleteDisplay : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
};

// Each row stores a copy of the reading as it is at that moment, so later changes do not reach
// back. A field once set stays for the rows after it, as kind and tryText do for the testing day
// rows, so moving a row changes what it tests.
void TestAthleteDisplay::texts_data()
{
    QTest::addColumn<DisplayReading>("reading");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("athlete");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("details");
    using Mode = DisplayReading::Mode;
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);

    // A reading left at its defaults: a dash as the value, and a placeholder in place of the
    // missing name.
    DisplayReading waiting;
    QTest::newRow("waiting without athlete") << waiting << german << u"Ohne Athlet"_qs << QString()
                                             << u"–"_qs << QStringList{u"Bereit"_qs};

    DisplayReading jump;
    jump.mode = Mode::SingleJump;
    jump.athlete = u"Jana Berger"_qs;
    // Heights get one decimal and times whole milliseconds: 30.65625 becomes 30,7, and 0.2124 s is
    // 212.4 ms and becomes 212. 31.25 is exact in binary, so 31,3 shows that a half rounds up and
    // not to the even digit.
    jump.height = 30.65625;
    jump.flightTime = 0.5;
    jump.contactTime = 0.2124;
    jump.bestToday = 31.25;
    QTest::newRow("single jump, German")
        << jump << german << u"Jana Berger"_qs << u"Freier Sprung"_qs << u"30,7 cm"_qs
        << QStringList{u"Flugzeit: 500 ms"_qs, u"Kontaktzeit: 212 ms"_qs,
                       u"Bester Sprung heute: 31,3 cm"_qs};
    // The locale changes the decimal sign alone; the words stay the same.
    QTest::newRow("single jump, English locale")
        << jump << english << u"Jana Berger"_qs << u"Freier Sprung"_qs << u"30.7 cm"_qs
        << QStringList{u"Flugzeit: 500 ms"_qs, u"Kontaktzeit: 212 ms"_qs,
                       u"Bester Sprung heute: 31.3 cm"_qs};
    // A contact time of 0 means none was measured: its line stays, with dashes. An unset best
    // drops its line altogether.
    jump.contactTime = 0;
    jump.bestToday.reset();
    jump.athlete = u"Jana\nBerger\t"_qs; // a name with a line break from another laptop
    QTest::newRow("no contact, no best, name on one line")
        << jump << german << u"Jana Berger"_qs << u"Freier Sprung"_qs << u"30,7 cm"_qs
        << QStringList{u"Flugzeit: 500 ms"_qs, u"Kontaktzeit: ---- ms"_qs};
    // A testing day's countermovement jump: its kind, which try it was, the
    // best of that kind today.
    jump.kind = u"Countermovement Jump"_qs;
    jump.tryText = u"Versuch 2 von 3"_qs;
    jump.bestToday = 33.25;
    QTest::newRow("testing day: kind, try and best")
        << jump << german << u"Jana Berger"_qs << u"Countermovement Jump"_qs << u"30,7 cm"_qs
        << QStringList{u"Flugzeit: 500 ms"_qs, u"Kontaktzeit: ---- ms"_qs, u"Versuch 2 von 3"_qs,
                       u"Bester Sprung heute: 33,3 cm"_qs};

    // The turn has moved on to the next athlete of the day: named below.
    jump.nextAthlete = u"Ben\nBerg"_qs;
    QTest::newRow("testing day: the next athlete on a line of its own")
        << jump << german << u"Jana Berger"_qs << u"Countermovement Jump"_qs << u"30,7 cm"_qs
        << QStringList{u"Flugzeit: 500 ms"_qs, u"Kontaktzeit: ---- ms"_qs, u"Versuch 2 von 3"_qs,
                       u"Bester Sprung heute: 33,3 cm"_qs, u"Als Nächstes: Ben Berg"_qs};
    // Measured while the laptop was busy: marked, and said why, before the
    // next athlete.
    jump.doubt = u"±100,5 ms"_qs;
    // The doubt marks the large value with ≈ and adds its line just before the next athlete's.
    QTest::newRow("doubtful jump")
        << jump << german << u"Jana Berger"_qs << u"Countermovement Jump"_qs << u"≈30,7 cm"_qs
        << QStringList{u"Flugzeit: 500 ms"_qs,
                       u"Kontaktzeit: ---- ms"_qs,
                       u"Versuch 2 von 3"_qs,
                       u"Bester Sprung heute: 33,3 cm"_qs,
                       u"Unsicher gemessen (±100,5 ms)"_qs,
                       u"Als Nächstes: Ben Berg"_qs};

    DisplayReading contact;
    contact.mode = Mode::Contact;
    // 199.6 ms rounds to 200. The contact time is the large value here, so it is not repeated
    // below.
    contact.contactTime = 0.1996;
    QTest::newRow("contact") << contact << german << u"Ohne Athlet"_qs << u"Kontaktzeit"_qs
                             << u"200 ms"_qs << QStringList{};
    contact.doubt = u"±2,0 ms"_qs;
    QTest::newRow("doubtful contact")
        << contact << german << u"Ohne Athlet"_qs << u"Kontaktzeit"_qs << u"≈200 ms"_qs
        << QStringList{u"Unsicher gemessen (±2,0 ms)"_qs};

    DisplayReading running;
    running.mode = Mode::SeriesRunning;
    // The seconds left are the large value; the lines for the last height and contact wait for a
    // first jump.
    running.remainingSeconds = 12;
    QTest::newRow("series before the first jump")
        << running << german << u"Ohne Athlet"_qs << u"Sprungserie"_qs << u"12 s"_qs
        << QStringList{u"Sprünge: 0"_qs};
    running.jumps = 7;
    running.lastHeight = 28.14;
    running.lastContactTime = 0.19;
    // Negative seconds are held at 0.
    running.remainingSeconds = -1; // a last pass after the time ran out
    QTest::newRow("series running")
        << running << german << u"Ohne Athlet"_qs << u"Sprungserie"_qs << u"0 s"_qs
        << QStringList{u"Sprünge: 7"_qs, u"Letzte Höhe: 28,1 cm"_qs,
                       u"Letzte Kontaktzeit: 190 ms"_qs};
    // The seconds left are no measured value: the last jump is named.
    running.doubt = u"±3,1 ms"_qs;
    QTest::newRow("series running, last jump doubtful")
        << running << german << u"Ohne Athlet"_qs << u"Sprungserie"_qs << u"0 s"_qs
        << QStringList{u"Sprünge: 7"_qs, u"Letzte Höhe: 28,1 cm"_qs,
                       u"Letzte Kontaktzeit: 190 ms"_qs,
                       u"Letzter Sprung unsicher gemessen (±3,1 ms)"_qs};

    DisplayReading done;
    done.mode = Mode::SeriesDone;
    done.jumps = 42;
    done.meanHeight = 27.94;
    // The index gets two decimals, 1.4567 becoming 1.46, while the mean height keeps one.
    done.reactiveStrengthIndex = 1.4567;
    QTest::newRow("series done") << done << english << u"Ohne Athlet"_qs << u"Sprungserie"_qs
                                 << u"27.9 cm"_qs
                                 << QStringList{u"Mittlere Höhe aus 42 Sprüngen"_qs,
                                                u"RSI: 1.46"_qs};
    // With no jumps counted, a dash stands for the mean height and the RSI line is left out.
    DisplayReading nothing;
    nothing.mode = Mode::SeriesDone;
    QTest::newRow("series without a jump")
        << nothing << german << u"Ohne Athlet"_qs << u"Sprungserie"_qs << u"–"_qs
        << QStringList{u"Kein Sprung gemessen"_qs};
}

void TestAthleteDisplay::texts()
{
    QFETCH(DisplayReading, reading);
    QFETCH(QLocale, locale);
    // QTEST reads the expected value from the column it names, so the last four columns need no
    // QFETCH. The names must match those given to addColumn, and the first difference ends the
    // row.
    const DisplayTexts texts = DisplayTextsFor(reading, locale);
    QTEST(texts.athlete, "athlete");
    QTEST(texts.kind, "kind");
    QTEST(texts.value, "value");
    QTEST(texts.details, "details");
}

// Texts alone are compared, so no window system is needed.
QTEST_GUILESS_MAIN(TestAthleteDisplay)
#include "test_athletedisplay.moc"
