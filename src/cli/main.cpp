// lintoradesk-cli: the command-line companion of LintoraDesk.
#include "app/ProgramInfo.h"
#include "cli/CommandLine.h"

#include <QCoreApplication>
#include <QFile>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The settings file is found by the application's name, as the program finds it.
    QCoreApplication::setApplicationName(QStringLiteral("LintoraDesk"));
    QCoreApplication::setApplicationVersion(QLatin1String(lintora::programVersion));

    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    lintora::CommandOutput io{out, err, ::isatty(STDERR_FILENO) == 1, true};
    return lintora::runCommandLine(QCoreApplication::arguments(), io);
}
