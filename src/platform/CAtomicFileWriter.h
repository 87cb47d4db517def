#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CTargetFolder;

// The one way the program writes a file it keeps (project files, the
// profile, the key file, lists, the file-manager scripts): the data goes
// to a temporary file in the target's folder, which replaces the target
// only by commit(), after every byte was written and flushed to the disk
// with its errors checked. Until then an existing target is untouched; a
// failed or abandoned writer removes its temporary file.
//
// Links are followed by the program's rule (ReplaceTarget.h): one planted
// by another user in a sticky, world-writable folder is refused. The
// target's folder is opened by open(): the file lands in that folder even
// when a folder on the path is moved or swapped for a link meanwhile. A target
// that is not a regular file (a device, a FIFO, a folder, or a link to
// one) is never replaced. An existing target's permissions are kept unless
// setPermissions() says otherwise; a new file gets the usual 0666 less
// the umask.
class CAtomicFileWriter
{
public:
    explicit CAtomicFileWriter(const QString& targetPath);
    ~CAtomicFileWriter();

    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    // The permissions the written file gets, whatever the target had
    // (a private file is made with no wider rights on the way). Before open().
    void setPermissions(QFileDevice::Permissions permissions);

    // False when the target may not be replaced or the temporary file
    // cannot be created; errorString() says why.
    bool open();
    // False on any write error (a full disk); the writer is then cancelled.
    bool write(const QByteArray& data);
    // Flushes to the disk and replaces the target; false (the target
    // unchanged, no temporary left) on any error.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    // Why the last call failed, in words for a message ("No space left on device").
    QString errorString() const;

    // Test seam: when set, every write asks it first and fails when it
    // returns false, as a full disk would.
    using WriteFault = std::function<bool(qint64 bytesWrittenSoFar)>;
    static void setWriteFaultForTesting(WriteFault fault);

    // Writes `data` to `targetPath` in one go with the rules above.
    static bool writeWhole(const QString& targetPath, const QByteArray& data, QString* error = nullptr,
                           std::optional<QFileDevice::Permissions> permissions = std::nullopt);

private:
    bool fail(const QString& reason);
    bool failErrno(int error);
    bool checkTarget();

    QString m_path;
    std::unique_ptr<CTargetFolder> m_folder;
    std::string m_temporary; // its name in m_folder
    int m_fd = -1;
    std::optional<unsigned> m_mode;
    qint64 m_written = 0;
    QString m_error;
};
