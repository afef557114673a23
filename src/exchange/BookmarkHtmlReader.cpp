#include "exchange/BookmarkHtmlReader.h"

#include "platform/Cp932.h"

#include <QStringDecoder>
#include <cstring>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <memory>

namespace lintora {

namespace {

bool isHtmlBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

bool isShiftJisName(QByteArray name)
{
    name = name.trimmed().toLower();
    static const char* const names[] = {"shift_jis",  "shift-jis",   "sjis",         "x-sjis",  "ms_kanji",
                                        "csshiftjis", "windows-31j", "cswindows31j", "cp932",   "ms932",
                                        "x-ms-cp932", "windows-932", "ibm-943",      "x-ibm943"};
    for (const char* n : names) {
        if (name == n)
            return true;
    }
    return false;
}

bool isUtf8Name(QByteArray name)
{
    name = name.trimmed().toLower();
    return name == "utf-8" || name == "utf8" || name == "unicode-1-1-utf-8";
}

// Control characters are no text a browser shows. The parser drops them inside a text but passes
// one on at the very end of the file, so a title read would depend on where it stood; none is kept.
QString withoutControlCharacters(QString text)
{
    text.removeIf([](QChar c) { return c.unicode() < 0x20 && !isHtmlBlank(c.unicode()); });
    return text;
}

// The bytes as UTF-8 when they are valid UTF-8, else as CP932.
QString decodeUtf8OrCp932(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? decodeCp932(bytes) : text;
}

// ---- Element events to folders and bookmarks ------------------------------------------------------

class EntryCollector
{
public:
    BookmarkHtmlDocument document;

    void doctype(const char* name)
    {
        if (name && qstrnicmp(name, "NETSCAPE-Bookmark-file", 22) == 0)
            document.isBookmarkFile = true;
    }

    void start(const char* name, const xmlChar** attributes)
    {
        if (std::strcmp(name, "a") == 0) {
            endCapture();
            m_pendingFolder = -1;
            const char* href = attribute(attributes, "href");
            if (!href)
                return; // an anchor without address (<A NAME>) is no bookmark
            BookmarkHtmlEntry& entry = add(BookmarkHtmlEntry::Kind::Bookmark, attributes);
            entry.url = QString::fromUtf8(href).trimmed();
            beginCapture(Capture::Title);
        } else if (std::strcmp(name, "h3") == 0) {
            endCapture();
            add(BookmarkHtmlEntry::Kind::Folder, attributes);
            m_pendingFolder = int(document.entries.size()) - 1;
            beginCapture(Capture::Title);
        } else if (std::strcmp(name, "dl") == 0) {
            endCapture();
            // A list right after a folder's heading holds that folder's entries; any other list
            // stays in the folder it is written in.
            m_lists.push_back(m_pendingFolder >= 0 ? m_pendingFolder : currentFolder());
            m_pendingFolder = -1;
        } else if (std::strcmp(name, "dt") == 0) {
            endCapture();
            m_pendingFolder = -1;
        } else if (std::strcmp(name, "dd") == 0) {
            endCapture();
            // A description belongs to the bookmark just read; one after a folder heading is
            // dropped (a folder has no comment), and the heading still waits for its list.
            if (!document.entries.empty() && m_lastWasBookmark)
                beginCapture(Capture::Description);
        } else if (std::strcmp(name, "br") == 0) {
            m_text += ' ';
        }
    }

    void end(const char* name)
    {
        if (std::strcmp(name, "a") == 0 || std::strcmp(name, "h3") == 0) {
            if (m_capture == Capture::Title)
                endCapture();
        } else if (std::strcmp(name, "dd") == 0) {
            if (m_capture == Capture::Description)
                endCapture();
        } else if (std::strcmp(name, "dl") == 0) {
            endCapture();
            m_pendingFolder = -1;
            if (!m_lists.empty())
                m_lists.pop_back();
        }
    }

    void text(const char* bytes, int size)
    {
        if (m_capture != Capture::None)
            m_text.append(bytes, size);
    }

    void finish() { endCapture(); }

private:
    enum class Capture
    {
        None,
        Title,
        Description
    };

    static const char* attribute(const xmlChar** attributes, const char* wanted)
    {
        for (const xmlChar** a = attributes; a && a[0]; a += 2) {
            if (qstricmp(reinterpret_cast<const char*>(a[0]), wanted) == 0)
                return a[1] ? reinterpret_cast<const char*>(a[1]) : "";
        }
        return nullptr;
    }

    // Seconds since 1970. A few exporters write milliseconds or microseconds: such values would lie
    // thousands of years ahead, so they are scaled back.
    static qint64 seconds(const char* text)
    {
        if (!text)
            return 0;
        bool ok = false;
        qint64 value = QByteArray(text).trimmed().toLongLong(&ok);
        if (!ok || value <= 0)
            return 0;
        if (value > 100'000'000'000'000LL)
            value /= 1'000'000;
        else if (value > 100'000'000'000LL)
            value /= 1000;
        return value;
    }

    int currentFolder() const { return m_lists.empty() ? -1 : m_lists.back(); }

    BookmarkHtmlEntry& add(BookmarkHtmlEntry::Kind kind, const xmlChar** attributes)
    {
        if (!m_lists.empty())
            document.isBookmarkFile = true; // a folder or bookmark inside a <DL>
        BookmarkHtmlEntry entry;
        entry.kind = kind;
        entry.parent = currentFolder();
        entry.addDate = seconds(attribute(attributes, "add_date"));
        entry.lastModified = seconds(attribute(attributes, "last_modified"));
        document.entries.push_back(std::move(entry));
        m_lastWasBookmark = kind == BookmarkHtmlEntry::Kind::Bookmark;
        return document.entries.back();
    }

    void beginCapture(Capture capture)
    {
        m_capture = capture;
        m_text.clear();
    }

    void endCapture()
    {
        if (m_capture == Capture::None)
            return;
        BookmarkHtmlEntry& entry = document.entries.back();
        const QString text = collapseHtmlWhitespace(withoutControlCharacters(QString::fromUtf8(m_text)));
        if (m_capture == Capture::Title)
            entry.title = text;
        else
            entry.description = text;
        m_capture = Capture::None;
        m_text.clear();
    }

    std::vector<int> m_lists; // the folder of each open <DL>
    int m_pendingFolder = -1; // a folder heading waiting for its <DL>
    bool m_lastWasBookmark = false;
    Capture m_capture = Capture::None;
    QByteArray m_text;
};

EntryCollector* collectorOf(void* context)
{
    auto* parser = static_cast<htmlParserCtxtPtr>(context);
    return static_cast<EntryCollector*>(parser->_private);
}

void onInternalSubset(void* context, const xmlChar* name, const xmlChar*, const xmlChar*)
{
    collectorOf(context)->doctype(reinterpret_cast<const char*>(name));
}

void onStartElement(void* context, const xmlChar* name, const xmlChar** attributes)
{
    collectorOf(context)->start(reinterpret_cast<const char*>(name), attributes);
}

void onEndElement(void* context, const xmlChar* name)
{
    collectorOf(context)->end(reinterpret_cast<const char*>(name));
}

void onCharacters(void* context, const xmlChar* text, int size)
{
    collectorOf(context)->text(reinterpret_cast<const char*>(text), size);
}

// Tag soup is the normal case here: the parser's complaints are not for the user.
void ignoreMessage(void*, const char*, ...) {}

struct ParserFree
{
    void operator()(htmlParserCtxtPtr parser) const { htmlFreeParserCtxt(parser); }
};

} // namespace

QString collapseHtmlWhitespace(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const QChar c : text) {
        if (isHtmlBlank(c.unicode())) {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += c;
    }
    return out;
}

QString BookmarkHtmlReader::decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    // Qt looks for a byte-order mark of the other Unicode forms and for the <META> charset.
    QStringDecoder declared = QStringDecoder::decoderForHtml(bytes);
    const QByteArray name = declared.isValid() ? QByteArray(declared.name()) : QByteArray();
    if (isShiftJisName(name))
        return decodeCp932(bytes);
    // Qt answers UTF-8 both for a declared UTF-8 and for no declaration at all; files saved as
    // Shift-JIS under a UTF-8 label are not rare either, so the bytes decide.
    if (name.isEmpty() || isUtf8Name(name))
        return decodeUtf8OrCp932(bytes);
    return declared.decode(bytes);
}

BookmarkHtmlDocument BookmarkHtmlReader::read(const QByteArray& bytes)
{
    const QByteArray text = decode(bytes).toUtf8();
    xmlInitParser();

    htmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.internalSubset = onInternalSubset;
    handler.startElement = onStartElement;
    handler.endElement = onEndElement;
    handler.characters = onCharacters;
    handler.warning = ignoreMessage;
    handler.error = ignoreMessage;
    handler.fatalError = ignoreMessage;

    EntryCollector collector;
    // The text is UTF-8 by now, whatever the <META> says; the push parser reads it piece by piece,
    // so a large file is never held twice as a tree.
    std::unique_ptr<htmlParserCtxt, ParserFree> parser(
        htmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8));
    if (!parser)
        return collector.document;
    parser->_private = &collector;
    // No HTML_PARSE_NOIMPLIED: with it, this parser stops pushing events after the <HEAD> part.
    htmlCtxtUseOptions(parser.get(), HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC);
    // The options reset the message handlers; the parser must stay quiet all the same.
    parser->sax->warning = ignoreMessage;
    parser->sax->error = ignoreMessage;
    parser->sax->fatalError = ignoreMessage;

    constexpr qsizetype Piece = 256 * 1024;
    for (qsizetype at = 0; at < text.size(); at += Piece) {
        const qsizetype size = std::min(Piece, text.size() - at);
        htmlParseChunk(parser.get(), text.constData() + at, int(size), 0);
    }
    htmlParseChunk(parser.get(), nullptr, 0, 1);
    collector.finish();
    return std::move(collector.document);
}

} // namespace lintora
