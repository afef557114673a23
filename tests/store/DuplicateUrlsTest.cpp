// Which bookmarks share their address: the comparison browsers agree on, and the order of the list.

#include "store/DuplicateUrls.h"

#include <gtest/gtest.h>

using namespace lintora;

// normalizedUrl lowercases the scheme and host and drops the default ports 80, 443 and 21 as well
// as an empty port. It turns an empty path into "/", uppercases percent escapes and trims
// surrounding spaces. User info, path, query and fragment keep their case, and a URL without "//"
// such as mailto is returned as given.
TEST(DuplicateUrls, AddressesAreComparedAsBrowsersCompareThem)
{
    struct Case
    {
        const char* url;
        const char* normal;
    };
    const Case cases[] = {
        {"HTTP://WWW.Example.COM/Path", "http://www.example.com/Path"}, // the path keeps its case
        {"http://example.com", "http://example.com/"},
        {"http://example.com:80/a", "http://example.com/a"},
        {"https://example.com:443/", "https://example.com/"},
        {"https://example.com:8443/", "https://example.com:8443/"},
        {"http://example.com:/a", "http://example.com/a"},
        {"ftp://Files.Example.com:21", "ftp://files.example.com/"},
        {"http://example.com?q=1", "http://example.com/?q=1"},
        {"http://example.com#top", "http://example.com/#top"},
        {"http://example.com/a%2fb%c3%a9", "http://example.com/a%2Fb%C3%A9"},
        {"http://User:PW@Example.com/", "http://User:PW@example.com/"},
        {"http://[::1]:80/", "http://[::1]/"},
        {"  http://example.com/x  ", "http://example.com/x"},
        {"mailto:Taro@Example.com", "mailto:Taro@Example.com"},
        {"https://example.com/A?B=%C3%A9#Top", "https://example.com/A?B=%C3%A9#Top"}, // normal already
        {"https://example.com/%c3", "https://example.com/%C3"},
        {"", ""},
    };
    // The trailing url names the failing input in the test output.
    for (const Case& c : cases)
        EXPECT_EQ(normalizedUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.normal)) << c.url;
}

// Groups come in the order of their first member. Group b (0, 3, 8) starts at index 0, so it
// precedes c#x (2, 6). Singletons and the empty addresses at 4 and 7 are left out, since an empty
// address matches nobody.
TEST(DuplicateUrls, GroupsStandTogetherInTheOrderOfTheirFirstBookmark)
{
    const QStringList urls = {
        QStringLiteral("http://b.example/"),   // 0: group b
        QStringLiteral("http://a.example/"),   // 1: alone
        QStringLiteral("http://c.example/#x"), // 2: group c#x
        QStringLiteral("HTTP://B.example:80"), // 3: group b
        QStringLiteral(""),                    // 4: no address, nobody's duplicate
        QStringLiteral("http://c.example/#y"), // 5: another fragment, alone
        QStringLiteral("http://c.example/#x"), // 6: group c#x
        QStringLiteral(""),                    // 7
        QStringLiteral("http://b.example/"),   // 8: group b
    };
    const std::vector<qsizetype> expected = {0, 3, 8, 2, 6};
    EXPECT_EQ(duplicateUrlOrder(urls), expected);
    // A single bookmark has nothing to share its address with, so the list is empty.
    EXPECT_TRUE(duplicateUrlOrder({QStringLiteral("http://only.example/")}).empty());
}
