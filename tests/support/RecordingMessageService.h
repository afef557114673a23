/*
 * Stands in for the message service in tests. inform, ask and showError each append an entry of
 * their kind to entries, in call order. ask answers from the front of answers, so a test queues
 * its answers before the code under test asks.
 */
#pragma once

#include "app/MessageBox.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace lintora::test {

// Records texts and answers questions from a queue (Yes when the queue is empty).
class RecordingMessageService : public MessageService
{
public:
    enum class Kind
    {
        Inform,
        Ask,
        Error
    };
    struct Entry
    {
        Kind kind;
        QString text;
    };

    void inform(const QString& text) override { entries.append({Kind::Inform, text}); }
    Answer ask(const QString& text) override
    {
        entries.append({Kind::Ask, text});
        // With two answers queued and three questions asked, the third question gets Yes.
        return answers.isEmpty() ? Answer::Yes : answers.takeFirst();
    }
    void showError(const QString& text) override { entries.append({Kind::Error, text}); }

    QStringList texts() const
    {
        QStringList out;
        for (const auto& e : entries)
            out << e.text;
        return out;
    }

    QList<Entry> entries;
    QList<Answer> answers;
};

} // namespace lintora::test
