/*
 * Finds the running user's home folder and logon name and the folder of the executable, each with
 * a fallback chain so a value is always returned.
 */
#include "platform/UserFolders.h"

#include "platform/FileName.h"
#include "platform/PathNames.h"

#include <QByteArray>
#include <QCoreApplication>
#include <climits>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace lintora {

namespace {

bool userEntry(passwd& entry, std::vector<char>& buffer)
{
    // getpwuid_r fills strings into the caller's buffer, so the entry's pointers stay valid only
    // while buffer lives; result stays null when the uid has no entry.
    buffer.resize(16384);
    passwd* result = nullptr;
    return ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr;
}

} // namespace

QString homeDirectory()
{
    const QByteArray home = qgetenv("HOME");
    // Only an absolute HOME is taken; an empty or relative one falls through to the password
    // entry, and then to "/".
    if (home.startsWith('/'))
        return decodeFileName(home);
    passwd entry{};
    std::vector<char> buffer;
    if (userEntry(entry, buffer) && entry.pw_dir && entry.pw_dir[0] != '\0')
        return decodeFileName(QByteArray(entry.pw_dir));
    return QStringLiteral("/");
}

QString logonName()
{
    passwd entry{};
    std::vector<char> buffer;
    if (userEntry(entry, buffer) && entry.pw_name)
        return decodeFileName(QByteArray(entry.pw_name));
    return QString::number(::getuid());
}

QString executableFolder()
{
    char buffer[PATH_MAX];
    // readlink does not end the text with a zero byte, so exactly n bytes are used; failure falls
    // back to Qt's own answer.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        const QByteArray exe(buffer, n);
        return decodeFileName(parentFolderOf(exe));
    }
    return QCoreApplication::applicationDirPath();
}

} // namespace lintora
