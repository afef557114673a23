#pragma once

#include <QIODevice>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace lintora {

enum class RecordFormat
{
    Text, // one line per record, the fields separated by tabs, control characters written out
    Csv,  // a header line, then one line per record (RFC 4180 quoting, formulas neutralised)
    Json, // an array of objects, one per record
};

// "text", "csv" or "json"; nothing for anything else.
std::optional<RecordFormat> recordFormatNamed(const QString& name);

// Writes records of named fields to a device as they come, so that a long list is never held in
// memory. A field is a string, a number or null (an empty CSV or text field). Every string is given
// with its file names in their shown form (displayFileName). Text is for reading on a terminal: every
// control character is shown as "\xHH" (C1 as "\uHHHH"). CSV and JSON keep the characters, quoted
// and escaped as those formats require; a CSV text field that begins with "=", "+", "-", "@", a tab
// or a carriage return is written quoted after a "'", so that no spreadsheet takes it for a formula.
class RecordWriter
{
public:
    RecordWriter(QIODevice& device, RecordFormat format, QStringList fieldNames);

    void write(const QList<QJsonValue>& fields);
    // Ends the output (closes the JSON array); call once, after the last record.
    void finish();

private:
    QIODevice& m_device;
    RecordFormat m_format;
    QStringList m_names;
    bool m_first = true;
};

} // namespace lintora
