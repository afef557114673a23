#include "platform/BoundedRead.h"

#include "platform/FileName.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lintora {

bool readWholeFile(const QString& path, QByteArray& content, bool* truncated, qsizetype maxBytes)
{
    content.clear();
    if (truncated)
        *truncated = false;
    if (path.isEmpty())
        return false;
    // O_NONBLOCK: a FIFO named like a shortcut must not make the reader wait for a writer.
    const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool ok = readOpenFile(fd, content, truncated, maxBytes);
    ::close(fd);
    return ok;
}

bool readOpenFile(int fd, QByteArray& content, bool* truncated, qsizetype maxBytes)
{
    content.clear();
    if (truncated)
        *truncated = false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // One byte more than is kept, so that the common case ends with a single short read, and a file
    // beyond the bound shows itself by that byte.
    const qsizetype expected = qsizetype(std::min<off_t>(st.st_size, maxBytes));
    qsizetype capacity = expected + 1;
    content.resize(capacity);
    qsizetype size = 0;
    for (;;) {
        if (size == capacity) {
            if (capacity > maxBytes)
                break; // the file is larger than the bound
            // The file grew since fstat: read on, up to the bound and its one extra byte.
            capacity = std::min(capacity * 2 + 4096, maxBytes + 1);
            content.resize(capacity);
        }
        const ssize_t n = ::pread(fd, content.data() + size, std::size_t(capacity - size), off_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            content.clear();
            return false;
        }
        if (n == 0)
            break;
        size += n;
        if (size == expected && size < capacity && expected < maxBytes)
            break; // a short read that matches the size fstat gave: the end of the file
    }
    if (size > maxBytes) {
        size = maxBytes;
        if (truncated)
            *truncated = true;
    }
    content.resize(size);
    return true;
}

} // namespace lintora
