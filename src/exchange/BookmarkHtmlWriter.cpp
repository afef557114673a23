#include "exchange/BookmarkHtmlWriter.h"

#include <QString>

namespace lintora {

namespace {

const char Header[] = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                      "<!-- This is an automatically generated file.\n"
                      "     It will be read and overwritten.\n"
                      "     DO NOT EDIT! -->\n"
                      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                      "<TITLE>Bookmarks</TITLE>\n"
                      "<H1>Bookmarks</H1>\n"
                      "<DL><p>\n";

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

void appendDates(QByteArray& out, const BookmarkHtmlEntry& entry)
{
    if (entry.addDate > 0)
        out += " ADD_DATE=\"" + QByteArray::number(entry.addDate) + '"';
    if (entry.lastModified > 0)
        out += " LAST_MODIFIED=\"" + QByteArray::number(entry.lastModified) + '"';
}

} // namespace

QByteArray BookmarkHtmlWriter::write(const BookmarkHtmlDocument& document)
{
    QByteArray out(Header);
    out.reserve(qsizetype(document.entries.size()) * 120 + out.size());
    // The folders whose <DL> is open, innermost last; the top level's list is the header's.
    std::vector<int> open;
    const auto indent = [&] { out += QByteArray(qsizetype(open.size() + 1) * 4, ' '); };
    const auto closeList = [&] {
        open.pop_back();
        indent();
        out += "</DL><p>\n";
    };
    for (std::size_t i = 0; i < document.entries.size(); ++i) {
        const BookmarkHtmlEntry& entry = document.entries[i];
        while (!open.empty() && open.back() != entry.parent)
            closeList();
        indent();
        if (entry.kind == BookmarkHtmlEntry::Kind::Folder) {
            out += "<DT><H3";
            appendDates(out, entry);
            if (entry.toolbar)
                out += " PERSONAL_TOOLBAR_FOLDER=\"true\"";
            out += '>' + escaped(entry.title) + "</H3>\n";
            indent();
            out += "<DL><p>\n";
            open.push_back(int(i));
        } else {
            out += "<DT><A HREF=\"" + escaped(entry.url) + '"';
            appendDates(out, entry);
            out += '>' + escaped(entry.title) + "</A>\n";
            if (!entry.description.isEmpty()) {
                indent();
                out += "<DD>" + escaped(entry.description) + '\n';
            }
        }
    }
    while (!open.empty())
        closeList();
    out += "</DL><p>\n";
    return out;
}

} // namespace lintora
