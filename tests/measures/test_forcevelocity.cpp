#include "forcevelocity.h"

#include "optionalvalue.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(LoadedJump)
Q_DECLARE_METATYPE(ForceVelocityInput)
Q_DECLARE_METATYPE(NoProfileReason)

namespace {

constexpr double G = 9.81;

ForceVelocityInput inputOf(double bodyMass, double pushOff, const QList<LoadedJump>& jumps)
{
    return ForceVelocityInput{bodyMass, pushOff, jumps};
}

// Tries measured on 75 kg with hPO 0,40 m.
const QList<LoadedJump> FourLoads{{0, 0.35}, {20, 0.25}, {40, 0.18}, {60, 0.12}};

} // namespace

class TestForceVelocity : public QObject
{
    Q_OBJECT

private slots:
    void pushOff_data();
    void pushOff();
    void profile_data();
    void profile();
    void recoversAKnownLine();
    void noProfile_data();
    void noProfile();
    void loadsAreToldApartToTheGram();
    void optimalSlope_data();
    void optimalSlope();
    void optimalSlopeGivesTheHighestJump_data();
    void optimalSlopeGivesTheHighestJump();
    void modelJumpHeight_data();
    void modelJumpHeight();
};

void TestForceVelocity::pushOff_data()
{
    QTest::addColumn<LoadedJump>("jump");
    QTest::addColumn<double>("force");
    QTest::addColumn<double>("velocity");

    // 75 kg, hPO 0,40 m. F = 75 · 9,81 · (0,35/0,4 + 1) = 735,75 · 1,875;
    // v = √(9,81 · 0,35 / 2) = √1,71675.
    QTest::newRow("no load") << LoadedJump{0, 0.35} << 1379.53125 << 1.3102481;
    // F = 135 · 9,81 · (0,12/0,4 + 1) = 1324,35 · 1,3; v = √0,5886.
    QTest::newRow("60 kg load") << LoadedJump{60, 0.12} << 1721.655 << 0.7672027;
}

void TestForceVelocity::pushOff()
{
    QFETCH(LoadedJump, jump);
    QFETCH(double, force);
    QFETCH(double, velocity);

    const PushOff push = PushOffOf(75, 0.40, jump);
    QCOMPARE(push.loadKg, jump.loadKg);
    QVERIFY2(std::fabs(push.force - force) < 1e-9,
             qPrintable(QString::number(push.force, 'g', 12)));
    QVERIFY2(std::fabs(push.velocity - velocity) < 1e-7,
             qPrintable(QString::number(push.velocity, 'g', 12)));
    QVERIFY(std::fabs(push.power - push.force * push.velocity) < 1e-9);
}

void TestForceVelocity::profile_data()
{
    QTest::addColumn<ForceVelocityInput>("input");
    QTest::addColumn<double>("f0");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("v0");
    QTest::addColumn<double>("pmax");
    QTest::addColumn<double>("optimalSlope");
    QTest::addColumn<double>("imbalance");

    // 75 kg, hPO 0,40 m. Per try F/m (N/kg) and v (m/s):
    //   load  0, h 0,35: 18,39375 · 1,3102481
    //   load 20, h 0,25: 20,19225 · 1,1073617
    //   load 40, h 0,18: 21,81090 · 0,9396276
    //   load 60, h 0,12: 22,95540 · 0,7672027
    // mean v 1,0311100, mean F/m 20,838075; S = Σ dv·dF / Σ dv² = −8,527581,
    // F0 = 20,838075 + 8,527581 · 1,0311100 = 29,630950, V0 = F0 / 8,527581
    // = 3,474719, Pmax = F0 · V0 / 4 = 25,739806. S_opt: V0³ + 7,848 V0
    // − 4 · 25,739806 · 0,4 = 0 gives V0 = 2,7104383, S_opt = −4 Pmax / V0²
    // = −14,014777; imbalance 100 · |1 − 8,527581 / 14,014777| = 39,1529 %.
    QTest::newRow("four loads") << inputOf(75, 0.40, FourLoads) << 29.630950 << -8.527581
                                << 3.474719 << 25.739806 << -14.014777 << 39.1529;

    // Two tries at 20 kg (the second 0,23 m: F/m 19,57095, v 1,0621441) count
    // as one load but both go into the line: S −8,557804, F0 29,447012,
    // V0 3,440954, Pmax 25,331456, S_opt −14,019011, imbalance 38,9557 %.
    QTest::newRow("three loads, one twice")
        << inputOf(75, 0.40, {{0, 0.35}, {20, 0.25}, {20, 0.23}, {40, 0.18}}) << 29.447012
        << -8.557804 << 3.440954 << 25.331456 << -14.019011 << 38.9557;
}

void TestForceVelocity::profile()
{
    QFETCH(ForceVelocityInput, input);
    QFETCH(double, f0);
    QFETCH(double, slope);
    QFETCH(double, v0);
    QFETCH(double, pmax);
    QFETCH(double, optimalSlope);
    QFETCH(double, imbalance);

    const ForceVelocityResult result = ForceVelocityProfileOf(input);
    QCOMPARE(result.reason, NoProfileReason::None);
    QVERIFY(result.profile);
    const ForceVelocityProfile& p = *result.profile;
    QCOMPARE(p.pushOffs.size(), input.jumps.size());
    const auto near = [](double actual, double expected) {
        return std::fabs(actual - expected) < 5e-6;
    };
    QVERIFY2(near(p.f0, f0), qPrintable(QString::number(p.f0, 'g', 10)));
    QVERIFY2(near(p.slope, slope), qPrintable(QString::number(p.slope, 'g', 10)));
    QVERIFY2(near(p.v0, v0), qPrintable(QString::number(p.v0, 'g', 10)));
    QVERIFY2(near(p.pmax, pmax), qPrintable(QString::number(p.pmax, 'g', 10)));
    QVERIFY2(near(p.optimalSlope, optimalSlope),
             qPrintable(QString::number(p.optimalSlope, 'g', 10)));
    QVERIFY2(std::fabs(p.imbalancePercent - imbalance) < 5e-4,
             qPrintable(QString::number(p.imbalancePercent, 'g', 10)));
}

void TestForceVelocity::recoversAKnownLine()
{
    // Tries made to lie exactly on F/m = 35 − 10 · v (80 kg, hPO 0,35 m):
    // for a chosen v the height is h = 2 v² / g, and the load the one whose
    // push-off force gives that F/m. The unloaded jump is where the line
    // meets F/m = g + 2 v² / hPO: 2 v²/0,35 + 10 v − 25,19 = 0, v = 1,3996154.
    const double mass = 80;
    const double pushOff = 0.35;
    QList<LoadedJump> jumps;
    for (double v : {1.3996153520980, 1.2, 1.0, 0.8}) {
        const double h = 2 * v * v / G;
        const double load = mass * (35 - 10 * v) / (G * (h / pushOff + 1)) - mass;
        jumps << LoadedJump{std::max(load, 0.0), h}; // 0, 22,00, 48,83, 80,39 kg
    }

    const ForceVelocityResult result = ForceVelocityProfileOf(inputOf(mass, pushOff, jumps));
    QVERIFY(result.profile);
    QVERIFY2(std::fabs(result.profile->f0 - 35) < 1e-9,
             qPrintable(QString::number(result.profile->f0, 'g', 12)));
    QVERIFY2(std::fabs(result.profile->slope + 10) < 1e-9,
             qPrintable(QString::number(result.profile->slope, 'g', 12)));
    QVERIFY(std::fabs(result.profile->v0 - 3.5) < 1e-9);
    QVERIFY(std::fabs(result.profile->pmax - 30.625) < 1e-9);
    // V0³ + 2 · 9,81 · 0,35 · V0 − 4 · 30,625 · 0,35 = 0 → V0 = 2,8549533,
    // S_opt = −122,5 / V0² = −15,029276; imbalance 100 · (1 − 10/15,029276).
    QVERIFY(std::fabs(result.profile->optimalSlope + 15.029276) < 1e-6);
    QVERIFY(std::fabs(result.profile->imbalancePercent - 33.463195) < 1e-5);

    // The model's jump from this profile is the unloaded try it was made from.
    const std::optional<double> height = ModelJumpHeight(30.625, -10, pushOff);
    QVERIFY(height);
    QVERIFY2(std::fabs(*height - jumps.first().heightMetres) < 1e-12,
             qPrintable(QString::number(*height, 'g', 12)));
}

void TestForceVelocity::noProfile_data()
{
    QTest::addColumn<ForceVelocityInput>("input");
    QTest::addColumn<NoProfileReason>("reason");

    QTest::newRow("two loads only")
        << inputOf(75, 0.40, {{0, 0.35}, {0, 0.34}, {20, 0.25}, {20, 0.26}})
        << NoProfileReason::TooFewLoads;
    QTest::newRow("a try of 0 m is no load")
        << inputOf(75, 0.40, {{0, 0.35}, {20, 0.25}, {40, 0.0}}) << NoProfileReason::TooFewLoads;
    QTest::newRow("no tries") << inputOf(75, 0.40, {}) << NoProfileReason::TooFewLoads;
    // Equal heights: equal velocities, no line.
    QTest::newRow("flat: all velocities equal")
        << inputOf(75, 0.40, {{0, 0.30}, {20, 0.30}, {40, 0.30}}) << NoProfileReason::FlatProfile;
    // Higher with more load: force and velocity rise together, S > 0.
    QTest::newRow("flat: force rises with velocity")
        << inputOf(75, 0.40, {{0, 0.25}, {20, 0.30}, {40, 0.35}}) << NoProfileReason::FlatProfile;
    QTest::newRow("no body mass") << inputOf(0, 0.40, FourLoads) << NoProfileReason::NoBodyMass;
    QTest::newRow("no push-off distance")
        << inputOf(75, 0.0, FourLoads) << NoProfileReason::NoPushOff;
}

void TestForceVelocity::noProfile()
{
    QFETCH(ForceVelocityInput, input);
    QFETCH(NoProfileReason, reason);

    const ForceVelocityResult result = ForceVelocityProfileOf(input);
    QVERIFY(!result.profile);
    QCOMPARE(result.reason, reason);
    QVERIFY(!NoProfileText(result.reason).isEmpty());
    if (reason == NoProfileReason::TooFewLoads)
        QVERIFY2(NoProfileText(reason).contains(QLatin1String("3")),
                 qPrintable(NoProfileText(reason)));
}

void TestForceVelocity::loadsAreToldApartToTheGram()
{
    // 20 and 20,0004 kg are the same bar typed twice; 20,25 kg is a small
    // plate more.
    const ForceVelocityResult same =
        ForceVelocityProfileOf(inputOf(75, 0.40, {{0, 0.35}, {20, 0.25}, {20.0004, 0.24}}));
    QCOMPARE(same.reason, NoProfileReason::TooFewLoads);
    const ForceVelocityResult plate =
        ForceVelocityProfileOf(inputOf(75, 0.40, {{0, 0.35}, {20, 0.25}, {20.25, 0.245}}));
    QCOMPARE(plate.reason, NoProfileReason::None);
    QVERIFY(plate.profile);
}

void TestForceVelocity::optimalSlope_data()
{
    QTest::addColumn<double>("pmax");
    QTest::addColumn<double>("pushOff");
    QTest::addColumn<std::optional<double>>("expected");

    // V0³ + 2 · 9,81 · 0,4 · V0 − 4 · 25 · 0,4 = V0³ + 7,848 V0 − 40 = 0:
    // V0 = 2,6703994 (19,0428 + 20,9572 − 40 = 0), S_opt = −100 / V0².
    QTest::newRow("25 W/kg, 0,40 m") << 25.0 << 0.40 << std::optional<double>(-14.0232141);
    // V0³ + 5,886 V0 − 24 = 0: V0 = 2,2196145, S_opt = −80 / V0².
    QTest::newRow("20 W/kg, 0,30 m") << 20.0 << 0.30 << std::optional<double>(-16.2380878);
    QTest::newRow("no power") << 0.0 << 0.40 << std::optional<double>();
    QTest::newRow("no push-off distance") << 25.0 << 0.0 << std::optional<double>();
}

void TestForceVelocity::optimalSlope()
{
    QFETCH(double, pmax);
    QFETCH(double, pushOff);
    QFETCH(std::optional<double>, expected);
    COMPARE_VALUE(OptimalSlope(pmax, pushOff), expected, 1e-6);
}

void TestForceVelocity::optimalSlopeGivesTheHighestJump_data()
{
    QTest::addColumn<double>("pmax");
    QTest::addColumn<double>("pushOff");

    QTest::newRow("25 W/kg, 0,40 m") << 25.0 << 0.40;
    QTest::newRow("20 W/kg, 0,30 m") << 20.0 << 0.30;
    QTest::newRow("35 W/kg, 0,45 m") << 35.0 << 0.45;
    QTest::newRow("12 W/kg, 0,25 m") << 12.0 << 0.25;
}

void TestForceVelocity::optimalSlopeGivesTheHighestJump()
{
    QFETCH(double, pmax);
    QFETCH(double, pushOff);

    const std::optional<double> optimal = OptimalSlope(pmax, pushOff);
    QVERIFY(optimal);
    const std::optional<double> best = ModelJumpHeight(pmax, *optimal, pushOff);
    QVERIFY(best);
    for (double factor : {0.9, 1.1}) {
        const std::optional<double> other = ModelJumpHeight(pmax, *optimal * factor, pushOff);
        QVERIFY(other);
        QVERIFY2(*other < *best, qPrintable(QStringLiteral("%1 · S_opt: %2 m, S_opt: %3 m")
                                                .arg(factor)
                                                .arg(*other, 0, 'g', 10)
                                                .arg(*best, 0, 'g', 10)));
    }
    // No slope from −60 to −1 in steps of 0,01 N·s/m/kg jumps higher.
    for (int hundredths = -6000; hundredths <= -100; ++hundredths) {
        const std::optional<double> height = ModelJumpHeight(pmax, hundredths / 100.0, pushOff);
        if (height)
            QVERIFY2(*height <= *best + 1e-12, qPrintable(QString::number(hundredths / 100.0)));
    }
}

void TestForceVelocity::modelJumpHeight_data()
{
    QTest::addColumn<double>("pmax");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("pushOff");
    QTest::addColumn<std::optional<double>>("expected");

    // F0 30, V0 4 (Pmax 30, S −7,5), hPO 0,4: 5 v² + 7,5 v − 20,19 = 0,
    // v = (−7,5 + √460,05) / 10 = 1,3948776, h = 2 v² / 9,81.
    QTest::newRow("F0 30 N/kg, V0 4 m/s")
        << 30.0 << -7.5 << 0.40 << std::optional<double>(0.3966735);
    // F0 = 2 · √(10 · 1) = 6,3 N/kg: less than the weight.
    QTest::newRow("profile that cannot lift the body")
        << 1.0 << -10.0 << 0.40 << std::optional<double>();
    QTest::newRow("rising slope") << 30.0 << 5.0 << 0.40 << std::optional<double>();
}

void TestForceVelocity::modelJumpHeight()
{
    QFETCH(double, pmax);
    QFETCH(double, slope);
    QFETCH(double, pushOff);
    QFETCH(std::optional<double>, expected);
    COMPARE_VALUE(ModelJumpHeight(pmax, slope, pushOff), expected, 1e-7);
}

QTEST_APPLESS_MAIN(TestForceVelocity)
#include "test_forcevelocity.moc"
