#pragma once

#include "cli/CommandLine.h"

#include <QBuffer>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>

namespace lintora::test {

// The command line run in this process, its output kept.
struct CliResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline CliResult runCli(const QStringList& arguments)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    CommandOutput io{out, err, false, false};
    CliResult result;
    result.exitCode = runCommandLine(QStringList{QStringLiteral("lintoradesk-cli")} + arguments, io);
    result.out = out.data();
    result.err = err.data();
    return result;
}

// A JSON report or list: one object per record, keyed by the given field (a path).
inline QMap<QString, QJsonObject> recordsByField(const QByteArray& json, const QString& key)
{
    QMap<QString, QJsonObject> records;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).array())
        records.insert(value.toObject().value(key).toString(), value.toObject());
    return records;
}

// CSV as RFC 4180 writes it: fields separated by commas, quoted fields with doubled quotes inside.
inline QList<QStringList> parseCsv(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row.append(field);
            field.clear();
            rows.append(row);
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace lintora::test
