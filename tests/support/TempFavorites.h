#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace lintora::test {

// A real favorites folder in a temporary directory, removed at the end of the test.
class TempFavorites
{
public:
    TempFavorites();
    ~TempFavorites();

    // The favorites folder itself (a subfolder "Favorites" of the temporary directory).
    QString root() const { return m_root; }
    // The temporary directory holding root(); free for the test's other files.
    QString scratch() const { return m_dir.path(); }

    // Creates the folder (and its parents) at root()/relative; returns its full path.
    QString addFolder(const QString& relative);
    // Writes a file at root()/relative with the given bytes (parents created); returns its path.
    QString addFile(const QString& relative, const QByteArray& bytes);
    // Writes a shortcut file with [InternetShortcut] URL and, when given, a [Lintora] section.
    // Title and comment are written in CP932.
    QString addShortcut(const QString& relativeFolder, const QString& title, const QString& url,
                        const QString& comment = QString(),
                        const QByteArray& extraLintoraLines = QByteArray());

    // Names made of raw bytes, as favorites unpacked from a Japanese Windows archive keep them
    // (Shift-JIS, or bytes that are no text at all). Made with mkdir()/open() on the bytes themselves;
    // relative is below root(), its parents must exist. Return the path as the program decodes it.
    QString addRawFolder(const QByteArray& relative);
    QString addRawFile(const QByteArray& relative, const QByteArray& content);
    // The bytes of root() and of a path below it.
    QByteArray rootBytes() const;
    QByteArray bytesOf(const QByteArray& relative) const { return rootBytes() + '/' + relative; }
    // The names in a folder given by its bytes, as they are on disk, sorted bytewise; "." and ".."
    // left out.
    static QList<QByteArray> rawNames(const QByteArray& folder);
    static QByteArray readRawBytes(const QByteArray& path);

    static QByteArray readBytes(const QString& path);
    // Removes every write permission bit (read-only, as Windows would call it).
    static void makeReadOnly(const QString& path);

private:
    QTemporaryDir m_dir;
    QString m_root;
};

} // namespace lintora::test
