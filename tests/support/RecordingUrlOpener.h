#pragma once

#include "app/UrlOpener.h"

#include <QList>
#include <QUrl>

namespace lintora::test {

// Records the addresses handed to the desktop instead of starting a browser.
class RecordingUrlOpener : public UrlOpener
{
public:
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return succeeds;
    }
    QList<QUrl> opened;
    bool succeeds = true; // what the desktop answers
};

} // namespace lintora::test
