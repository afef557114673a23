#include "cli/RecordWriter.h"

#include "cli/CommandOutput.h"
#include "platform/FileName.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lintora {

namespace {

// Records are read by people and other programs: a name in bytes that are not UTF-8 (a path, a title
// made from a file name) is given in its shown form, as the window shows it.
QJsonValue shownValue(const QJsonValue& value)
{
    if (value.isString() && hasEscapedBytes(value.toString()))
        return displayFileName(value.toString());
    return value;
}

QString plainText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers (status codes) without a point; times with as many digits as they have.
        return QString::number(d, 'g', 15);
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

// A text a spreadsheet would take for a formula: OWASP's CSV injection list.
bool startsLikeFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    switch (text[0].unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// RFC 4180 quoting. A text field that a spreadsheet would run as a formula gets a leading "'" and
// quotes, so that it is shown as the text it is; numbers (of the program's own) are left alone.
QString csvField(const QString& text, bool isText = true)
{
    const bool formula = isText && startsLikeFormula(text);
    if (!formula && !text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return (formula ? QLatin1String("\"'") : QLatin1String("\"")) + quoted + QLatin1Char('"');
}

// Every control character is written out: a tab or line break would split the field, and ESC and
// the like would act on the terminal.
QString textField(const QString& text)
{
    return withControlsEscaped(text);
}

} // namespace

std::optional<RecordFormat> recordFormatNamed(const QString& name)
{
    if (name == QLatin1String("text"))
        return RecordFormat::Text;
    if (name == QLatin1String("csv"))
        return RecordFormat::Csv;
    if (name == QLatin1String("json"))
        return RecordFormat::Json;
    return std::nullopt;
}

RecordWriter::RecordWriter(QIODevice& device, RecordFormat format, QStringList fieldNames)
    : m_device(device), m_format(format), m_names(std::move(fieldNames))
{
    if (m_format == RecordFormat::Csv) {
        QStringList header;
        for (const QString& name : m_names)
            header.append(csvField(name));
        m_device.write((header.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    } else if (m_format == RecordFormat::Json) {
        m_device.write("[");
    }
}

void RecordWriter::write(const QList<QJsonValue>& fields)
{
    QByteArray line;
    switch (m_format) {
    case RecordFormat::Text: {
        QStringList texts;
        for (const QJsonValue& field : fields)
            texts.append(textField(plainText(shownValue(field))));
        line = (texts.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
        break;
    }
    case RecordFormat::Csv: {
        QStringList texts;
        for (const QJsonValue& field : fields)
            texts.append(csvField(plainText(shownValue(field)), field.isString()));
        line = (texts.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
        break;
    }
    case RecordFormat::Json: {
        QJsonObject object;
        for (qsizetype i = 0; i < m_names.size() && i < fields.size(); ++i)
            object.insert(m_names[i], shownValue(fields[i]));
        line = (m_first ? "\n" : ",\n") + QJsonDocument(object).toJson(QJsonDocument::Compact);
        break;
    }
    }
    m_first = false;
    m_device.write(line);
}

void RecordWriter::finish()
{
    if (m_format == RecordFormat::Json)
        m_device.write(m_first ? "]\n" : "\n]\n");
}

} // namespace lintora
