#include "platform/FileName.h"

#include <gtest/gtest.h>

using namespace lintora;

namespace {

// "テスト" as a Japanese Windows names it: Shift-JIS bytes.
const QByteArray TestInCp932("\x83\x65\x83\x58\x83\x67");

} // namespace

TEST(FileName, EveryNameRoundTripsByteForByte)
{
    const QByteArray names[] = {
        "plain.URL",
        "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.URL", // テスト in UTF-8
        TestInCp932 + ".URL",
        "bad\xFF\xFE.URL",
        "\xED\xA0\x80 a surrogate in UTF-8 form",
        "\xC0\xAF overlong",
        "cut \xE3\x81",
        "\xF0\x9F\x98\x80\xFF emoji then a stray byte",
        "\xF4\x90\x80\x80 beyond U+10FFFF",
        "caf\xE9",
        "\x80\x81\x82\xA0\xFD",
    };
    for (const QByteArray& bytes : names) {
        const QString name = decodeFileName(bytes);
        EXPECT_EQ(encodeFileName(name).toHex(), bytes.toHex());
        // Valid UTF-8 is plain text; anything else is marked as carried bytes.
        EXPECT_EQ(hasEscapedBytes(name), !bytes.isValidUtf8()) << bytes.toHex().constData();
    }
    EXPECT_EQ(decodeFileName(QByteArray("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88")),
              QString::fromUtf8("テスト"));
    EXPECT_EQ(decodeFileName(QByteArray("a\xFF")), QStringLiteral("a") + QChar(0xDCFF));
    // Text typed by the user is written in UTF-8, characters outside the Basic Multilingual Plane too.
    EXPECT_EQ(encodeFileName(QString::fromUtf8("ü😀")), QByteArray("\xC3\xBC\xF0\x9F\x98\x80"));
}

TEST(FileName, NamesAreShownAsUtf8ElseCp932ElseWithTheirBytesInHex)
{
    const struct
    {
        QByteArray bytes;
        const char* shown; // UTF-8
    } cases[] = {
        {"plain", "plain"},
        {"\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88", "テスト"},
        {TestInCp932, "テスト"},
        {"bad\xFF\xFE", "bad\\xFF\\xFE"},
        {"caf\xE9", "caf\\xE9"},
        // A path: each folder is shown on its own terms.
        {"/tmp/" + TestInCp932 + "/bad\xFF/\xC3\xA9", "/tmp/テスト/bad\\xFF/é"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayFileName(decodeFileName(c.bytes)), QString::fromUtf8(c.shown))
            << c.bytes.toHex().constData();
}
