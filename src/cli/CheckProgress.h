#pragma once

#include "store/BookmarkFile.h"

#include <QElapsedTimer>
#include <QIODevice>
#include <QString>
#include <map>

namespace lintora {

// Counts the finished checks of a run by result and shows how far it has got: on a terminal one line
// redrawn in place, elsewhere a plain line now and then, or nothing at all when quiet.
class CheckProgress
{
public:
    enum class Style
    {
        Terminal,
        Lines,
        Quiet
    };

    CheckProgress(QIODevice& device, Style style, qsizetype total);

    void finished(CheckStatus status);
    // Shows the progress if it is time to (every tick on a terminal is cheap; lines come seldom).
    void tick();
    // Takes the redrawn line away before the summary.
    void end();

    qsizetype done() const { return m_done; }
    qsizetype total() const { return m_total; }
    qsizetype count(CheckStatus status) const;
    double seconds() const { return double(m_clock.nsecsElapsed()) / 1e9; }
    double checksPerSecond() const;

    // "読込可能 12, 読込不可 1, 接続不可 0, 処理不可 0": the four results a check can end with.
    QString countsText() const;

private:
    QString line() const;

    QIODevice& m_device;
    Style m_style;
    qsizetype m_total;
    qsizetype m_done = 0;
    std::map<CheckStatus, qsizetype> m_counts;
    QElapsedTimer m_clock;
    qint64 m_lastShownMs = -1;
    bool m_lineShown = false;
};

} // namespace lintora
