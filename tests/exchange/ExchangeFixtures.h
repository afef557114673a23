#pragma once

// Helpers for the exchange tests: fixture files, and a folder tree read back as text.

#include "TempFavorites.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>

namespace lintora::test {

inline QString fixturePath(const char* name)
{
    return QStringLiteral(LINTORA_EXCHANGE_FIXTURES "/") + QString::fromUtf8(name);
}

inline QByteArray fixtureBytes(const char* name)
{
    return TempFavorites::readBytes(fixturePath(name));
}

// Every folder and file below root, as relative paths in code-unit order; folders end in "/".
inline QStringList treeBelow(const QString& root, const QString& prefix = QString())
{
    QStringList out;
    const QStringList names = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    for (const QString& name : sorted) {
        const QString path = root + QLatin1Char('/') + name;
        if (QFileInfo(path).isDir()) {
            out << prefix + name + QLatin1Char('/');
            out << treeBelow(path, prefix + name + QLatin1Char('/'));
        } else {
            out << prefix + name;
        }
    }
    return out;
}

} // namespace lintora::test
