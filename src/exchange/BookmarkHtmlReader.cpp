#include "exchange/BookmarkHtmlReader.h"

#include "platform/Cp932.h"
#include "platform/FileName.h"

#include <QStringDecoder>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

// Trims the blanks a browser trims at the ends of a text.
QString trimmedHtmlBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHtmlBlank(text[begin].unicode()))
        ++begin;
    while (end > begin && isHtmlBlank(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin);
}

class EntryCollector
{
public:
    explicit EntryCollector(const BookmarkEntrySink& sink) : m_sink(sink) {}

    bool isBookmarkFile = false;
    bool stopped = false;

    void doctype(const char* name)
    {
        if (name && qstrnicmp(name, "NETSCAPE-Bookmark-file", 22) == 0)
            isBookmarkFile = true;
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
            BookmarkHtmlEntry& entry = add(BookmarkHtmlEntry::Kind::Folder, attributes);
            const char* toolbar = attribute(attributes, "personal_toolbar_folder");
            entry.toolbar = toolbar && qstricmp(toolbar, "true") == 0;
            m_pendingFolder = m_nextIndex - 1;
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
            if (m_pending && m_pending->kind == BookmarkHtmlEntry::Kind::Bookmark)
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

    void finish()
    {
        endCapture();
        flush();
        if (isBookmarkFile)
            deliverHeld();
    }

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
        flush();
        if (!m_lists.empty())
            isBookmarkFile = true; // a folder or bookmark inside a <DL>
        m_pending.emplace();
        BookmarkHtmlEntry& entry = *m_pending;
        entry.kind = kind;
        entry.parent = currentFolder();
        entry.addDate = seconds(attribute(attributes, "add_date"));
        entry.lastModified = seconds(attribute(attributes, "last_modified"));
        ++m_nextIndex;
        return entry;
    }

    // Hands the entry read last on: to the sink once the file is known to be a bookmark file, until
    // then into a queue (a web page's links never reach the sink).
    void flush()
    {
        if (!m_pending)
            return;
        if (isBookmarkFile) {
            deliverHeld();
            deliver(*m_pending);
        } else {
            m_held.push_back(std::move(*m_pending));
        }
        m_pending.reset();
    }

    void deliverHeld()
    {
        for (const BookmarkHtmlEntry& entry : m_held)
            deliver(entry);
        m_held.clear();
    }

    void deliver(const BookmarkHtmlEntry& entry)
    {
        if (!stopped && !m_sink(entry))
            stopped = true;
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
        if (m_pending) {
            BookmarkHtmlEntry& entry = *m_pending;
            const QString raw = QString::fromUtf8(m_text);
            const QString text = collapseHtmlWhitespace(withoutControlCharacters(raw));
            if (m_capture == Capture::Title) {
                entry.title = text;
                entry.titleAltered = text != trimmedHtmlBlanks(raw);
            } else {
                entry.description = text;
            }
        }
        m_capture = Capture::None;
        m_text.clear();
    }

    const BookmarkEntrySink& m_sink;
    std::optional<BookmarkHtmlEntry> m_pending; // the entry being read
    std::vector<BookmarkHtmlEntry> m_held;      // read before the file showed what it is
    int m_nextIndex = 0;
    std::vector<int> m_lists; // the folder of each open <DL>
    int m_pendingFolder = -1; // a folder heading waiting for its <DL>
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

namespace {

// The raw bytes of a bookmark file, piece by piece, from the start again when asked.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual bool rewind() = 0;
    // The next piece; empty at the end. False when the file cannot be read.
    virtual bool next(QByteArray& piece) = 0;
};

constexpr qsizetype Piece = 256 * 1024;

class MemorySource : public ByteSource
{
public:
    explicit MemorySource(const QByteArray& bytes) : m_bytes(bytes) {}
    bool rewind() override
    {
        m_at = 0;
        return true;
    }
    bool next(QByteArray& piece) override
    {
        const qsizetype size = std::min(Piece, m_bytes.size() - m_at);
        piece = QByteArray::fromRawData(m_bytes.constData() + m_at, size);
        m_at += size;
        return true;
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

class FileSource : public ByteSource
{
public:
    explicit FileSource(const QString& path) : m_path(encodeFileName(path)) {}
    ~FileSource() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool open()
    {
        m_fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return false;
        struct stat st
        {
        };
        return ::fstat(m_fd, &st) == 0 && !S_ISDIR(st.st_mode);
    }
    bool rewind() override { return ::lseek(m_fd, 0, SEEK_SET) == 0; }
    bool next(QByteArray& piece) override
    {
        piece.resize(Piece);
        qsizetype got = 0;
        while (got < Piece) {
            const ssize_t n = ::read(m_fd, piece.data() + got, std::size_t(Piece - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += n;
        }
        piece.truncate(got);
        return true;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

enum class TextForm
{
    Utf8,         // valid UTF-8: handed to the parser as it is
    Utf8WithMark, // a byte-order mark says UTF-8: decoded, a bad byte replaced
    Cp932,
    Declared // another charset the <META> or a byte-order mark declares
};

// Which form the bytes are in, as BookmarkHtmlReader::decode decides; may read the whole source.
std::optional<TextForm> textForm(ByteSource& source, const QByteArray& first, QByteArray& declaredName)
{
    if (first.startsWith("\xEF\xBB\xBF"))
        return TextForm::Utf8WithMark;
    QStringDecoder declared = QStringDecoder::decoderForHtml(first);
    declaredName = declared.isValid() ? QByteArray(declared.name()) : QByteArray();
    if (isShiftJisName(declaredName))
        return TextForm::Cp932;
    if (!declaredName.isEmpty() && !isUtf8Name(declaredName))
        return TextForm::Declared;
    // Qt answers UTF-8 both for a declared UTF-8 and for no declaration at all; files saved as
    // Shift-JIS under a UTF-8 label are not rare either, so the bytes decide.
    QStringDecoder utf8(QStringConverter::Utf8);
    QByteArray piece = first;
    QByteArray tail;
    while (!piece.isEmpty()) {
        const QString checked = utf8.decode(piece); // the decoding happens only when its result is taken
        Q_UNUSED(checked);
        if (utf8.hasError())
            return TextForm::Cp932;
        tail = (tail + piece).right(4);
        if (!source.next(piece))
            return std::nullopt;
    }
    // A character cut short at the very end is no UTF-8 either.
    for (qsizetype i = tail.size() - 1; i >= 0; --i) {
        const quint8 b = quint8(tail[i]);
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype expected = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (expected > tail.size() - i)
            return TextForm::Cp932;
        break;
    }
    return TextForm::Utf8;
}

struct ParserFreeAll
{
    void operator()(htmlParserCtxtPtr parser) const { htmlFreeParserCtxt(parser); }
};

std::optional<BookmarkHtmlReader::Result> parse(ByteSource& source, const BookmarkEntrySink& sink)
{
    BookmarkHtmlReader::Result result;
    QByteArray first;
    if (!source.next(first))
        return std::nullopt;
    QByteArray declaredName;
    const std::optional<TextForm> form = textForm(source, first, declaredName);
    if (!form)
        return std::nullopt;
    if (!source.rewind())
        return std::nullopt;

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

    EntryCollector collector(sink);
    // The parser gets UTF-8, whatever the <META> says, piece by piece: nothing of the file is held
    // longer than the parser needs it.
    std::unique_ptr<htmlParserCtxt, ParserFreeAll> parser(
        htmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr, XML_CHAR_ENCODING_UTF8));
    if (!parser)
        return result;
    parser->_private = &collector;
    // No HTML_PARSE_NOIMPLIED: with it, this parser stops pushing events after the <HEAD> part.
    htmlCtxtUseOptions(parser.get(), HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_IGNORE_ENC);
    // The options reset the message handlers; the parser must stay quiet all the same.
    parser->sax->warning = ignoreMessage;
    parser->sax->error = ignoreMessage;
    parser->sax->fatalError = ignoreMessage;

    QStringDecoder decoder = *form == TextForm::Declared ? QStringDecoder(declaredName.constData())
                                                         : QStringDecoder(QStringConverter::Utf8);
    const auto push = [&](const QByteArray& text) {
        if (!text.isEmpty() && !collector.stopped)
            htmlParseChunk(parser.get(), text.constData(), int(text.size()), 0);
        if (collector.stopped)
            xmlStopParser(parser.get());
    };
    QByteArray piece;
    QByteArray carry; // CP932: the bytes after the last line break, whose last character may be cut
    bool atStart = true;
    for (;;) {
        if (!source.next(piece))
            return std::nullopt;
        if (atStart && *form == TextForm::Utf8WithMark && piece.startsWith("\xEF\xBB\xBF"))
            piece = piece.mid(3);
        atStart = false;
        const bool end = piece.isEmpty();
        switch (*form) {
        case TextForm::Utf8:
            push(piece);
            break;
        case TextForm::Utf8WithMark:
        case TextForm::Declared:
            push(QString(decoder.decode(piece)).toUtf8());
            break;
        case TextForm::Cp932: {
            // A line break is never part of a two-byte character, so the text up to one decodes whole.
            carry += piece;
            const qsizetype cut = end ? carry.size() : carry.lastIndexOf('\n') + 1;
            if (cut > 0) {
                push(decodeCp932(carry.constData(), cut).toUtf8());
                carry.remove(0, cut);
            }
            break;
        }
        }
        if (end || collector.stopped)
            break;
    }
    if (!collector.stopped)
        htmlParseChunk(parser.get(), nullptr, 0, 1);
    collector.finish();
    result.isBookmarkFile = collector.isBookmarkFile;
    result.stopped = collector.stopped;
    return result;
}

} // namespace

BookmarkHtmlDocument BookmarkHtmlReader::read(const QByteArray& bytes)
{
    BookmarkHtmlDocument document;
    const Result result = readBytes(bytes, [&](const BookmarkHtmlEntry& entry) {
        document.entries.push_back(entry);
        return true;
    });
    document.isBookmarkFile = result.isBookmarkFile;
    return document;
}

BookmarkHtmlReader::Result BookmarkHtmlReader::readBytes(const QByteArray& bytes,
                                                         const BookmarkEntrySink& sink)
{
    MemorySource source(bytes);
    return parse(source, sink).value_or(Result{});
}

std::optional<BookmarkHtmlReader::Result> BookmarkHtmlReader::readFile(const QString& path,
                                                                       const BookmarkEntrySink& sink)
{
    FileSource source(path);
    if (!source.open())
        return std::nullopt;
    return parse(source, sink);
}

} // namespace lintora
