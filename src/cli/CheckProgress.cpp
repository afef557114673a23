/*
 * Counts finished checks by result and shows a progress line on the given device at a pace set by
 * the style. The caller reports each result with finished, calls tick as often as it likes, and
 * calls end before printing a summary. On a terminal the line is redrawn in place at most every
 * 200 ms. In Lines style a full line is written at most every 5 s, and the first one only after
 * one interval has passed. Quiet writes nothing.
 */
#include "cli/CheckProgress.h"

namespace lintora {

namespace {

constexpr qint64 TerminalRedrawMs = 200;
constexpr qint64 PlainLineMs = 5000;

// The results countsText lists, in this order. Other statuses are still counted but not shown.
const CheckStatus ShownResults[] = {CheckStatusCode::Readable, CheckStatusCode::Unreadable,
                                    CheckStatusCode::CannotConnect, CheckStatusCode::Unprocessable};

QString minutesAndSeconds(double seconds)
{
    // Rounds to the nearest second: 59.5 s becomes 60, shown as "1:00". 3725 s is shown as
    // "1:02:05".
    const qint64 whole = qint64(seconds + 0.5);
    if (whole >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(whole / 3600)
            .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(whole % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

CheckProgress::CheckProgress(QIODevice& device, Style style, qsizetype total)
    : m_device(device), m_style(style), m_total(total)
{
    m_clock.start();
}

void CheckProgress::finished(CheckStatus status)
{
    ++m_done;
    ++m_counts[status];
}

qsizetype CheckProgress::count(CheckStatus status) const
{
    const auto it = m_counts.find(status);
    // A status that never finished reads as 0, and the const lookup adds no entry to the map.
    return it == m_counts.end() ? 0 : it->second;
}

double CheckProgress::checksPerSecond() const
{
    const double s = seconds();
    // Guards the division while no time has been measured yet.
    return s > 0 ? double(m_done) / s : 0.0;
}

QString CheckProgress::countsText() const
{
    QStringList parts;
    for (CheckStatus status : ShownResults)
        parts.append(QStringLiteral("%1 %2").arg(TBMFile::StatusText(status)).arg(count(status)));
    return parts.join(QStringLiteral(", "));
}

QString CheckProgress::line() const
{
    const double rate = checksPerSecond();
    // Time left is the remaining checks divided by the rate: 100 total, 40 done at 8/s gives 7.5
    // s, shown as "0:08". Before the first result the rate is 0 and "-:--" is shown.
    const QString left =
        rate > 0 ? minutesAndSeconds(double(m_total - m_done) / rate) : QStringLiteral("-:--");
    return QStringLiteral("%1/%2 checked, %3/s, %4 left | %5")
        .arg(m_done)
        .arg(m_total)
        .arg(rate, 0, 'f', 1)
        .arg(left, countsText());
}

void CheckProgress::tick()
{
    if (m_style == Style::Quiet)
        return;
    const qint64 now = m_clock.elapsed();
    const qint64 interval = m_style == Style::Terminal ? TerminalRedrawMs : PlainLineMs;
    // A value of -1 means nothing has been shown yet, so a terminal draws on its very first tick.
    if (m_lastShownMs >= 0 && now - m_lastShownMs < interval)
        return;
    if (m_style == Style::Lines && m_lastShownMs < 0) {
        // The first plain line after one interval, not at once: a short run needs none.
        m_lastShownMs = 0;
        return;
    }
    m_lastShownMs = now;
    if (m_style == Style::Terminal) {
        // Carriage return and ESC[K go back to the line start and erase it, so the new text
        // replaces the old. m_lineShown lets end clear it later.
        m_device.write(("\r\x1b[K" + line()).toUtf8());
        m_lineShown = true;
    } else {
        m_device.write((line() + QLatin1Char('\n')).toUtf8());
    }
}

void CheckProgress::end()
{
    // Only the terminal style sets m_lineShown. Clearing the line leaves the cursor at column 0
    // for the summary.
    if (m_lineShown)
        m_device.write("\r\x1b[K");
    m_lineShown = false;
}

} // namespace lintora
