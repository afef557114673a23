// Which addresses reach the desktop, and the one box that says when an address cannot be opened.

#include "app/UrlOpener.h"
#include "RecordingMessageService.h"
#include "RecordingUrlOpener.h"
#include "store/BookmarkFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

TEST_F(UrlOpenerTest, WebAndMailAddressesReachTheDesktopAndNothingIsSaid)
{
    const QString addresses[] = {
        QStringLiteral("http://example.com/a?b=c"),
        QStringLiteral("HTTPS://example.com/"),
        QStringLiteral("ftp://ftp.example.com/pub/"),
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

TEST_F(UrlOpenerTest, AMailAddressLosesEveryFieldThatCouldAttachAFile)
{
    const struct
    {
        const char* given;
        const char* handed; // nullptr: refused
    } cases[] = {
        {"mailto:a@example.com?subject=Hi&attach=/etc/passwd", "mailto:a@example.com?subject=Hi"},
        {"mailto:a@example.com?ATTACHMENT=%2Fetc%2Fpasswd", "mailto:a@example.com"},
        {"mailto:a@example.com?body=x&Attach=~/.ssh/id_rsa&cc=b@example.com",
         "mailto:a@example.com?body=x&cc=b@example.com"},
        {"mailto:a@example.com?%61ttach=/etc/passwd&subject=Hi", "mailto:a@example.com?subject=Hi"},
        {"mailto:a@example.com?%2561TTACH=/etc/passwd", "mailto:a@example.com"}, // decoded twice
        {"mailto:a@example.com?+attach+=/etc/passwd", "mailto:a@example.com"},
        // A mail program that decodes before it splits would find a field inside the subject.
        {"mailto:a@example.com?subject=x%26attach%3D/etc/passwd&body=y", "mailto:a@example.com?body=y"},
        {"mailto:a@example.com?subject=x;attachment=/etc/passwd", "mailto:a@example.com"},
        {"mailto:a@example.com?subject=Hi#?attach=/etc/passwd", "mailto:a@example.com?subject=Hi"},
        // Fields that merely mention the word stay.
        {"mailto:a@example.com?subject=attach%20the%20file",
         "mailto:a@example.com?subject=attach%20the%20file"},
        // A query hidden in the recipient part is refused as a whole.
        {"mailto:a@example.com%3Fattach=/etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        opener.opened.clear();
        messages.entries.clear();
        openInBrowser(QString::fromUtf8(c.given));
        if (c.handed) {
            ASSERT_EQ(opener.opened.size(), 1);
            EXPECT_EQ(opener.opened[0].toString(QUrl::FullyEncoded), QString::fromUtf8(c.handed));
            EXPECT_TRUE(messages.entries.isEmpty());
        } else {
            EXPECT_TRUE(opener.opened.isEmpty());
            EXPECT_EQ(messages.texts(),
                      QStringList{QString::fromUtf8(c.given) + QStringLiteral(" を開けません")});
        }
    }
}

// Real files of every kind an opener could run, beside the ones a browser shows.
class FileAddressTest : public UrlOpenerTest
{
protected:
    void SetUp() override
    {
        UrlOpenerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        root = QFileInfo(dir.path()).canonicalFilePath();
        write("page.html", "<!DOCTYPE html>\n<html><body>ok</body></html>\n");
        write("notes.txt", "plain text\n");
        write("readme.desktop",
              "[Desktop Entry]\nType=Application\nName=x\nExec=touch " + path("ran").toUtf8() + "\n");
        // A launcher and a script that pretend by their names to be a page and a text.
        write("launcher.html", "[Desktop Entry]\nType=Application\nName=x\nExec=true\n");
        write("script.txt", "#!/bin/sh\necho run\n");
        write("run.sh", "#!/bin/sh\necho run\n");
        write("tool.jar", QByteArray("PK\x03\x04", 4) + QByteArray(60, '\0'));
        // A program, not marked executable, and a page that is marked executable.
        QFile::copy(QStringLiteral("/bin/true"), path("program.html"));
        QFile(path("program.html")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        write("marked.html", "<html></html>\n");
        QFile(path("marked.html")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir(root).mkdir(QStringLiteral("folder"));
        QFile::link(path("readme.desktop"), path("link.html"));
        QFile::link(path("page.html"), path("link-to-page.lnk"));
        ASSERT_EQ(::mkfifo(path("pipe.html").toUtf8().constData(), 0600), 0);
    }

    QString path(const QString& name) const { return root + QLatin1Char('/') + name; }
    void write(const char* name, const QByteArray& bytes) const
    {
        QFile file(path(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QUrl fileUrl(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FileAddressTest, OnlyFoldersAndFilesABrowserShowsAreHandedOverLinksResolved)
{
    const struct
    {
        QString given;
        QString opens; // the file or folder the desktop gets; empty: refused
    } cases[] = {
        {fileUrl("page.html").toString(), path("page.html")},
        {fileUrl("notes.txt").toString(), path("notes.txt")},
        {fileUrl("folder").toString(), path("folder")},
        // A link is followed, and the desktop gets what it leads to.
        {fileUrl("link-to-page.lnk").toString(), path("page.html")},
        {QStringLiteral("file://localhost") + path("page.html"), path("page.html")},
        {fileUrl("readme.desktop").toString(), {}},
        {fileUrl("launcher.html").toString(), {}},
        {fileUrl("link.html").toString(), {}},
        {fileUrl("script.txt").toString(), {}},
        {fileUrl("run.sh").toString(), {}},
        {fileUrl("tool.jar").toString(), {}},
        {fileUrl("program.html").toString(), {}},
        {fileUrl("marked.html").toString(), {}},
        {fileUrl("pipe.html").toString(), {}},
        {fileUrl("missing.html").toString(), {}},
        {QStringLiteral("file:///usr/bin/env"), {}},
        {QStringLiteral("file://server.example") + path("page.html"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        opener.opened.clear();
        messages.entries.clear();
        openInBrowser(c.given);
        if (!c.opens.isEmpty()) {
            EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(c.opens)});
            EXPECT_TRUE(messages.entries.isEmpty());
        } else {
            EXPECT_TRUE(opener.opened.isEmpty());
            EXPECT_EQ(messages.texts(), QStringList{c.given + QStringLiteral(" を開けません")});
        }
    }
    EXPECT_FALSE(QFile::exists(path("ran")));
}

TEST_F(FileAddressTest, ABookmarkCannotStartTheLauncherBesideItThroughProc)
{
    // The launcher lies in the favorites folder itself, where the list shows only .URL files, and
    // the bookmark reaches it through the program's own working folder.
    QDir(root).mkdir(QStringLiteral("fav"));
    QFile::rename(path("readme.desktop"), path("fav/readme.desktop"));
    QFile::rename(path("page.html"), path("fav/page.html"));
    const auto shortcut = [&](const char* name, const char* url) {
        write(name, QByteArray("[InternetShortcut]\r\nURL=") + url + "\r\n");
        return path(QString::fromUtf8(name));
    };
    const QString launcher = shortcut("fav/readme.URL", "file:///proc/self/cwd/fav/readme.desktop");
    const QString page = shortcut("fav/page.URL", "file:///proc/self/cwd/fav/page.html#part");

    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    TBMFile(launcher).Open();
    TBMFile(page).Open();
    QDir::setCurrent(before);

    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("file:///proc/self/cwd/fav/readme.desktop を開けません")});
    // What the desktop gets is the file that was judged, not a path through /proc.
    QUrl shown = QUrl::fromLocalFile(path("fav/page.html"));
    shown.setFragment(QStringLiteral("part"));
    EXPECT_EQ(opener.opened, QList<QUrl>{shown});
}

TEST_F(FileAddressTest, AFileNamedInShiftJisIsHandedOverByItsOwnBytes)
{
    const QByteArray name("\x83\x79\x81\x5B\x83\x57.html"); // "ページ.html" in Shift-JIS
    const QByteArray bytes = QFile::encodeName(root) + '/' + name;
    QFile file;
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(file.open(fd, QIODevice::WriteOnly, QFile::AutoCloseHandle));
    file.write("<html></html>\n");
    file.close();

    const QString address = QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
    openInBrowser(address);
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(QByteArray::fromPercentEncoding(opener.opened[0].path(QUrl::FullyEncoded).toLatin1()), bytes);
    EXPECT_TRUE(messages.entries.isEmpty());
}

} // namespace
