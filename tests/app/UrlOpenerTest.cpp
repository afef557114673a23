// Which addresses reach the desktop, and the one box that says when an address cannot be opened.

#include "app/UrlOpener.h"
#include "RecordingMessageService.h"
#include "RecordingUrlOpener.h"

#include <gtest/gtest.h>

using namespace lintora;
using namespace lintora::test;

namespace {

class UrlOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UrlOpener::setInstance(&opener);
        MessageService::setInstance(&messages);
    }
    void TearDown() override
    {
        MessageService::setInstance(nullptr);
        UrlOpener::setInstance(nullptr);
    }

    RecordingUrlOpener opener;
    RecordingMessageService messages;
};

TEST_F(UrlOpenerTest, WebMailAndFileAddressesReachTheDesktopAndNothingIsSaid)
{
    const QString addresses[] = {
        QStringLiteral("http://example.com/a?b=c"),
        QStringLiteral("HTTPS://example.com/"),
        QStringLiteral("ftp://ftp.example.com/pub/"),
        QStringLiteral("file:///home/taro/a.html"),
        QStringLiteral("mailto:info@example.co.jp?subject=%E4%BB%B6"),
    };
    for (const QString& address : addresses)
        openInBrowser(address);
    QList<QUrl> expected;
    for (const QString& address : addresses)
        expected << QUrl(address, QUrl::TolerantMode);
    EXPECT_EQ(opener.opened, expected);
    EXPECT_TRUE(messages.entries.isEmpty());
}

TEST_F(UrlOpenerTest, AnAddressThatCouldStartAProgramIsRefusedInOneBox)
{
    const QString refused[] = {
        QStringLiteral("javascript:alert(1)"),      QStringLiteral("vbscript:msgbox"),
        QStringLiteral("C:\\Windows\\notepad.exe"), QStringLiteral("ms-settings:"),
        QStringLiteral("x-scheme-handler://run"),   QStringLiteral("www.example.com"), // no scheme at all
    };
    for (const QString& address : refused) {
        SCOPED_TRACE(address.toStdString());
        messages.entries.clear();
        openInBrowser(address);
        EXPECT_EQ(messages.texts(), QStringList{address + QStringLiteral(" を開けません")});
    }
    EXPECT_TRUE(opener.opened.isEmpty());

    // The empty address opens nothing and says nothing.
    messages.entries.clear();
    openInBrowser(QString());
    EXPECT_TRUE(messages.entries.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(UrlOpenerTest, AnAddressTheDesktopCannotOpenIsSaidInOneBox)
{
    opener.succeeds = false; // no browser, no xdg-open
    openInBrowser(QStringLiteral("mailto:info@example.co.jp"));
    EXPECT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("mailto:info@example.co.jp を開けません")});

    // A very long address is shortened in the box, so that the box fits on the screen.
    messages.entries.clear();
    const QString longAddress = QStringLiteral("http://example.com/") + QString(1000, QLatin1Char('a'));
    openInBrowser(longAddress);
    ASSERT_EQ(messages.entries.size(), 1);
    EXPECT_TRUE(messages.texts()[0].startsWith(longAddress.left(150)));
    EXPECT_LT(messages.texts()[0].size(), 220);
}

} // namespace
