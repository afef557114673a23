// lintoradesk-cli: the command-line companion of LintoraDesk.
#include "app/ProgramInfo.h"
#include "cli/CommandLine.h"
#include "platform/FileName.h"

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
    // Paths given on the command line keep their bytes, whatever they are (a folder named in
    // Shift-JIS, say): the arguments are decoded as file names are.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(lintora::decodeFileName(QByteArray(argv[i])));
    return lintora::runCommandLine(arguments, io);
}
