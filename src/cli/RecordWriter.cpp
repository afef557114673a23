#include "cli/RecordWriter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace lintora {

namespace {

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

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString textField(QString text)
{
    // A tab or a line break inside a field would split it.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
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
            texts.append(textField(plainText(field)));
        line = (texts.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
        break;
    }
    case RecordFormat::Csv: {
        QStringList texts;
        for (const QJsonValue& field : fields)
            texts.append(csvField(plainText(field)));
        line = (texts.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
        break;
    }
    case RecordFormat::Json: {
        QJsonObject object;
        for (qsizetype i = 0; i < m_names.size() && i < fields.size(); ++i)
            object.insert(m_names[i], fields[i]);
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
