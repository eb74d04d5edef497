#include "toneschedule.h"

#include <algorithm>

namespace {

constexpr qint64 SecondNs = 1'000'000'000;
// The countdown beeps in the last three seconds of a series.
constexpr int CountdownBeeps = 3;

} // namespace

void ToneSchedule::add(Tone tone, qint64 atNs)
{
    const ScheduledTone entry{tone, atNs};
    const auto at = std::upper_bound(
        m_plan.begin(), m_plan.end(), entry,
        [](const ScheduledTone& a, const ScheduledTone& b) { return a.atNs < b.atNs; });
    m_plan.insert(at, entry);
}

void ToneSchedule::dropPlanned(Tone tone)
{
    m_plan.removeIf([tone](const ScheduledTone& each) { return each.tone == tone; });
}

void ToneSchedule::singleJumpStarted(qint64 nowNs)
{
    m_plan.clear();
    m_kind = Kind::SingleJump;
    m_landings = 0;
    add(Tone::Ready, nowNs);
}

void ToneSchedule::contactStarted(qint64 nowNs)
{
    m_plan.clear();
    m_kind = Kind::Contact;
    m_landings = 0;
    add(Tone::Ready, nowNs);
}

void ToneSchedule::seriesStarted(qint64 nowNs, int seconds)
{
    m_plan.clear();
    m_kind = Kind::Series;
    m_landings = 0;
    m_seriesSeconds = std::max(seconds, 0);
    m_endSounded = false;
    add(Tone::Ready, nowNs);
    planSeriesEnd(nowNs);
}

void ToneSchedule::planSeriesEnd(qint64 fromNs)
{
    dropPlanned(Tone::Countdown);
    dropPlanned(Tone::End);
    const qint64 endNs = fromNs + qint64(m_seriesSeconds) * SecondNs;
    // A series shorter than the countdown beeps only in the seconds it has.
    for (int left = std::min(CountdownBeeps, m_seriesSeconds - 1); left >= 1; --left)
        add(Tone::Countdown, endNs - qint64(left) * SecondNs);
    add(Tone::End, endNs);
}

void ToneSchedule::seriesFirstContact(qint64 stampNs)
{
    if (m_kind != Kind::Series)
        return;
    planSeriesEnd(stampNs);
}

void ToneSchedule::landed(qint64 stampNs)
{
    if (m_kind == Kind::None)
        return;
    ++m_landings;
    if (m_kind == Kind::SingleJump && m_landings == 2) {
        // The landing after the flight completes the jump.
        m_kind = Kind::None;
        m_plan.clear();
        add(Tone::End, stampNs);
        return;
    }
    if (m_click)
        add(Tone::Click, stampNs);
}

void ToneSchedule::seriesEnded(qint64 nowNs)
{
    if (m_kind != Kind::Series)
        return;
    m_kind = Kind::None;
    // Beeps still ahead belong to time the series no longer has.
    m_plan.removeIf([nowNs](const ScheduledTone& each) {
        return each.tone == Tone::Countdown && each.atNs > nowNs;
    });
    if (m_endSounded)
        return;
    // Ended early (Stop, a failing read): the end tone sounds now, not at
    // the planned end; ended on time: it is due already.
    const auto planned =
        std::find_if(m_plan.cbegin(), m_plan.cend(),
                     [](const ScheduledTone& each) { return each.tone == Tone::End; });
    const qint64 endNs = planned != m_plan.cend() ? std::min(planned->atNs, nowNs) : nowNs;
    dropPlanned(Tone::End);
    add(Tone::End, endNs);
}

void ToneSchedule::measurementEnded(qint64 nowNs)
{
    Q_UNUSED(nowNs);
    if (m_kind == Kind::SingleJump || m_kind == Kind::Contact) {
        m_kind = Kind::None;
        // A click of the last landing may still be due; nothing else is planned.
        m_plan.removeIf([](const ScheduledTone& each) { return each.tone != Tone::Click; });
    }
}

QList<ScheduledTone> ToneSchedule::takeDue(qint64 nowNs)
{
    QList<ScheduledTone> due;
    while (!m_plan.isEmpty() && m_plan.constFirst().atNs <= nowNs) {
        if (m_plan.constFirst().tone == Tone::End)
            m_endSounded = true;
        due.append(m_plan.takeFirst());
    }
    return due;
}

std::optional<qint64> ToneSchedule::nextDueNs() const
{
    if (m_plan.isEmpty())
        return std::nullopt;
    return m_plan.constFirst().atNs;
}
