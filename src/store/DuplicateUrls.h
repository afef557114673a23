#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace lintora {

// The address as browsers compare addresses: scheme and host in small letters, a default port (or
// an empty one) dropped, an empty path after the host as "/", the hex digits of every percent escape
// in capitals. The rest, the fragment included, counts as it is. Blanks at the ends go; an empty
// address stays empty.
QString normalizedUrl(const QString& url);

// The bookmarks that share their address with another one: the indexes into urls, each group of
// equal addresses standing together, the groups in the order of their first bookmark and each group
// in the order given. Empty addresses are nobody's duplicates.
std::vector<qsizetype> duplicateUrlOrder(const QStringList& urls);

} // namespace lintora
