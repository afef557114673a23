// A link check's result stored in one write leaves the bytes that the three setters would.

#include "TempFavorites.h"
#include "platform/DateTime.h"
#include "store/BookmarkFile.h"

#include <gtest/gtest.h>

namespace lintora::test {
namespace {

// Each case is written twice from the same starting bytes. One copy gets a single SetCheckResult
// call. The other gets SetCheckDate, SetStatus and, only when there is a response, SetResponse.
// Both copies must end byte for byte equal.
TEST(CheckResultWrite, LeavesTheBytesOfTheThreeSettersInOneWrite)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // The cases cover a file without the private section, a section whose keys come in another
    // order and case, and a key-less section with no final line break.
    const Case cases[] = {
        {"no private section", "[InternetShortcut]\r\nURL=http://a.example/\r\n"},
        {"keys in another order and case",
         "[lintora]\r\nrespons=2.5\r\nComment=x\r\nstatus=-2\r\n[DEFAULT]\r\nBASEURL=http://b.example/\r\n"},
        {"section without keys, no final line break", "[Lintora]"},
    };
    TDateTime when = 0;
    encodeDateTime({2026, 12, 11, 9, 5, 3, 0}, when);
    TempFavorites favorites;
    for (const Case& c : cases) {
        // Each case runs twice: once with a response, and once with an empty optional, where
        // SetResponse is skipped on the three-write side.
        for (const std::optional<double> response : {std::optional<double>(0.351), std::optional<double>()}) {
            SCOPED_TRACE(c.name);
            const QString oneWrite = favorites.addFile(QStringLiteral("one.URL"), c.bytes);
            const QString threeWrites = favorites.addFile(QStringLiteral("three.URL"), c.bytes);
            // The status follows the response: 1 when one was measured, -1 when not.
            const CheckStatus status = response ? 1 : -1;
            TBMFile(oneWrite).SetCheckResult(when, status, response);
            {
                // The block ends the record's life before the two files are compared.
                TBMFile record(threeWrites);
                record.SetCheckDate(when);
                record.SetStatus(status);
                if (response)
                    record.SetResponse(*response);
            }
            EXPECT_EQ(TempFavorites::readBytes(oneWrite), TempFavorites::readBytes(threeWrites));
        }
    }
}

// A missing file must stay missing after the write. A read-only file must raise WriteError and
// keep its bytes.
TEST(CheckResultWrite, WritesNothingIntoAMissingOrReadOnlyFile)
{
    TempFavorites favorites;
    const QString gone = favorites.addFile(QStringLiteral("gone.URL"), "[InternetShortcut]\r\nURL=x\r\n");
    TBMFile goneRecord(gone);
    // The record is built while the file still exists, so SetCheckResult meets a file removed
    // after construction. Throwing there would fail the test.
    ASSERT_TRUE(QFile::remove(gone));
    goneRecord.SetCheckResult(1.0, 1, 0.5);
    EXPECT_FALSE(QFile::exists(gone));

    const QByteArray bytes = "[InternetShortcut]\r\nURL=x\r\n";
    const QString locked = favorites.addFile(QStringLiteral("locked.URL"), bytes);
    TempFavorites::makeReadOnly(locked);
    try {
        TBMFile(locked).SetCheckResult(1.0, 1, 0.5);
        // This is reached only when SetCheckResult returns without throwing on the read-only file.
        ADD_FAILURE() << "no error";
    } catch (const WriteError& e) {
        // The message is the file's full path followed by a fixed suffix that begins with a space.
        EXPECT_EQ(e.message(), locked + QStringLiteral(" に書き込めません"));
    }
    // A refused write must leave the original bytes untouched.
    EXPECT_EQ(TempFavorites::readBytes(locked), bytes);
}

} // namespace
} // namespace lintora::test
