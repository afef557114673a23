#pragma once

// What the tests of the safe write share: the temporaries a write leaves in a folder, and the test
// hooks put back when a test ends.

#include "platform/SafeWrite.h"

#include <QDir>
#include <QStringList>

namespace lintora::test {

// The names of a folder's entries that a write would leave behind as temporaries.
inline QStringList temporariesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".lintora-*")},
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

// Takes every write hook and the named-temporaries switch back when it goes.
struct WriteHooksReset
{
    ~WriteHooksReset()
    {
        setWriteHookForTesting(WriteStep::ContentWritten, nullptr);
        setWriteHookForTesting(WriteStep::Exchanged, nullptr);
        setNamedTemporariesForTesting(false);
    }
};

} // namespace lintora::test
