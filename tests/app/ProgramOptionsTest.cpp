// The program's command line: help, version, Qt's own options let through, anything else refused.

#include "app/ProgramOptions.h"
#include "app/ProgramInfo.h"

#include <gtest/gtest.h>

using namespace lintora;

namespace {

// What one call of handleProgramOptions gave back and wrote: the exit code it asks for, if any,
// and the text of its standard output and standard error streams.
struct Outcome
{
    // Empty when the program is to go on and start; otherwise the code to end with, 0 after help
    // or version and 2 for a refused argument, as the tests below expect.
    std::optional<int> exitCode;
    QString out;
    QString err;
};

Outcome run(QStringList arguments)
{
    // Argument 0 is the program's own path, as on a real command line, so the options under test
    // begin at argument 1.
    arguments.prepend(QStringLiteral("/usr/bin/lintoradesk"));
    Outcome outcome;
    // Both streams write into the outcome's strings, which the tests then compare as plain text.
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.exitCode = handleProgramOptions(arguments, out, err);
    return outcome;
}

TEST(ProgramOptionsTest, HelpAndVersionPrintAndEndTheProgram)
{
    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-v")}) {
        const Outcome version = run({option});
        EXPECT_EQ(version.exitCode, 0) << option.toStdString();
        // The version line is exactly the program name, a blank, programVersion and one line
        // break.
        EXPECT_EQ(version.out, QStringLiteral("LintoraDesk %1\n").arg(QLatin1String(programVersion)));
        EXPECT_TRUE(version.err.isEmpty());
    }
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        const Outcome help = run({option});
        EXPECT_EQ(help.exitCode, 0) << option.toStdString();
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: lintoradesk [options]\n")))
            << help.out.toStdString();
        EXPECT_TRUE(help.out.contains(QStringLiteral("--version")));
        EXPECT_TRUE(help.out.contains(QStringLiteral("~/.config/LintoraDesk")));
        // Qt's options are let through, not advertised.
        EXPECT_FALSE(help.out.contains(QStringLiteral("platform")));
        EXPECT_TRUE(help.err.isEmpty());
    }
}

TEST(ProgramOptionsTest, NoArgumentsOrQtsOwnOptionsStartTheProgram)
{
    // Qt's options in the forms they come in: a value as the next argument, a value after "=", a
    // plain switch, and a session name.
    const QStringList cases[] = {
        {},
        {QStringLiteral("-platform"), QStringLiteral("offscreen")},
        {QStringLiteral("-style=fusion"), QStringLiteral("-reverse")},
        {QStringLiteral("-session"), QStringLiteral("1234_5678")},
    };
    for (const QStringList& arguments : cases) {
        const Outcome outcome = run(arguments);
        EXPECT_FALSE(outcome.exitCode.has_value()) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_TRUE(outcome.err.isEmpty());
    }
}

TEST(ProgramOptionsTest, AnyOtherArgumentIsNamedOnStandardErrorWithExitCode2)
{
    // Each case pairs a command line with the text the message must name: a long option without
    // its dashes, a short one in quotes, a plain argument as it is; an argument after --version is
    // refused too, and then nothing goes to standard output.
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("--frobnicate")}, QStringLiteral("frobnicate")},
        {{QStringLiteral("-x")}, QStringLiteral("'x'")},
        {{QStringLiteral("/home/taro/Favorites")}, QStringLiteral("/home/taro/Favorites")},
        {{QStringLiteral("--version"), QStringLiteral("extra")}, QStringLiteral("extra")},
        // A Qt option that takes a value, without one.
        {{QStringLiteral("-platform")}, QStringLiteral("platform")},
    };
    for (const auto& [arguments, named] : cases) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("lintoradesk: "))) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(named)) << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("lintoradesk --help")));
    }
}

} // namespace
