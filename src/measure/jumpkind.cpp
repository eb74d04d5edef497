/*
 * Maps jump kinds to their names, start position and contact rule, and computes two indices from a
 * jump's values. Looking a kind up by number relies on AllJumpKinds(): a kind left out of that
 * list would come back as Free.
 */
#include "jumpkind.h"

#include <QCoreApplication>

QList<JumpKind> AllJumpKinds()
{
    return {JumpKind::Free, JumpKind::Squat, JumpKind::Countermovement,
            JumpKind::CountermovementArmSwing, JumpKind::Drop};
}

JumpKind JumpKindFromNumber(int number)
{
    for (JumpKind kind : AllJumpKinds())
        if (int(kind) == number)
            return kind;
    // An unknown number is not reported; the caller cannot tell it from a real Free.
    return JumpKind::Free;
}

bool StartsStanding(JumpKind kind)
{
    return kind == JumpKind::Squat || kind == JumpKind::Countermovement ||
           kind == JumpKind::CountermovementArmSwing;
}

bool KeepsContactTime(JumpKind kind)
{
    // True for Free and Drop.
    return !StartsStanding(kind);
}

// Not translated, so the name is the same in every interface language.
QString JumpKindName(JumpKind kind)
{
    switch (kind) {
    case JumpKind::Free:
        return QStringLiteral("Freier Sprung");
    case JumpKind::Squat:
        return QStringLiteral("Squat Jump");
    case JumpKind::Countermovement:
        return QStringLiteral("Countermovement Jump");
    case JumpKind::CountermovementArmSwing:
        return QStringLiteral("CMJ mit Armschwung");
    case JumpKind::Drop:
        return QStringLiteral("Drop Jump");
    }
    return QString();
}

// Follows the installed translators; without a matching translation the German or English source
// text comes back.
QString JumpKindText(JumpKind kind)
{
    switch (kind) {
    case JumpKind::Free:
        return QCoreApplication::translate("JumpKind", "Freier Sprung");
    case JumpKind::Squat:
        return QCoreApplication::translate("JumpKind", "Squat Jump");
    case JumpKind::Countermovement:
        return QCoreApplication::translate("JumpKind", "Countermovement Jump");
    case JumpKind::CountermovementArmSwing:
        return QCoreApplication::translate("JumpKind", "CMJ mit Armschwung");
    case JumpKind::Drop:
        return QCoreApplication::translate("JumpKind", "Drop Jump");
    }
    return QString();
}

std::optional<double> ElasticityIndex(double flightTime, double contactTime)
{
    if (contactTime <= 0)
        return std::nullopt;
    // A flight of 0.5 s after a contact of 0.2 s gives 0.25 / 0.2 = 1.25.
    return flightTime * flightTime / contactTime;
}

std::optional<double> ReactiveStrengthIndex(double heightCm, double contactTime)
{
    if (contactTime <= 0 || heightCm <= 0)
        return std::nullopt;
    // Centimetres become metres first: 30 cm and 0.2 s give 0.3 / 0.2 = 1.5.
    return (heightCm / 100.0) / contactTime;
}
