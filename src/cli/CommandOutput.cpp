#include "cli/CommandOutput.h"

#include "platform/FileName.h"

namespace lintora {

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

QString withControlsEscaped(const QString& text, QStringView kept)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype i = 0;
    while (i < text.size() && (!isControl(units[i]) || kept.contains(QChar(units[i]))))
        ++i;
    if (i == text.size())
        return text;
    QString shown = text.left(i);
    shown.reserve(text.size() + 16);
    for (; i < text.size(); ++i) {
        const char16_t c = units[i];
        if (!isControl(c) || kept.contains(QChar(c)))
            shown += QChar(c);
        else if (c <= 0x7F)
            shown += QLatin1String("\\x") +
                     QString::number(int(c), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            shown += QLatin1String("\\u") +
                     QString::number(int(c), 16).rightJustified(4, QLatin1Char('0')).toUpper();
    }
    return shown;
}

QString shownMessage(const QString& text)
{
    QString shown = text;
    if (hasEscapedBytes(shown)) {
        // The names in a message are not marked, but none holds a blank in bytes that are not
        // UTF-8 (no Shift-JIS byte is one): each blank-separated word with such bytes is shown as a
        // path is.
        QString words;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= shown.size(); ++i) {
            if (i < shown.size() && !shown[i].isSpace())
                continue;
            words += displayFileName(shown.mid(start, i - start));
            if (i < shown.size())
                words += shown[i];
            start = i + 1;
        }
        shown = words;
    }
    return withControlsEscaped(shown, u"\n\t");
}

void CommandOutput::print(const QString& text)
{
    out.write(shownMessage(text).toUtf8());
}

void CommandOutput::say(const QString& text)
{
    err.write(shownMessage(text).toUtf8());
}

} // namespace lintora
