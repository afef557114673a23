#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QMimeData;

namespace lintora {

// Links as browsers, mail programs and file managers hand them over by drag and drop or the
// clipboard, in the formats they read and write.
struct TransferredLink
{
    QString url;
    QString title; // empty when the format carries none
};

struct TransferredItems
{
    std::vector<TransferredLink> links;
    // Local files and folders a file manager handed over (file: addresses, as paths).
    QStringList localPaths;
};

// What data carries, in the first of the formats that holds anything: text/x-moz-url (URL and
// title pairs), text/uri-list, _NETSCAPE_URL (URL and title), then plain text when each of its
// lines is an address. Local files (file: addresses) come as paths when localFilesToo is set,
// else as links like any other address.
TransferredItems transferredItems(const QMimeData* data, bool localFilesToo);

// Whether data may carry links or files (for the cursor while a drag passes over).
bool mayCarryLinks(const QMimeData* data);

// The clipboard's forms of links: text/plain (one URL a line), text/uri-list and text/x-moz-url
// (URL and title), so that a paste into a browser, a mail or an editor works. The caller owns it.
QMimeData* linksMimeData(const std::vector<TransferredLink>& links);

// The bytes of the forms above, one by one (what linksMimeData holds).
QByteArray uriListBytes(const std::vector<TransferredLink>& links);
QByteArray mozUrlBytes(const std::vector<TransferredLink>& links);
QString plainTextOf(const std::vector<TransferredLink>& links);

} // namespace lintora
