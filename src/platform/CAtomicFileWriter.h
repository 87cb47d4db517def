#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QSaveFile;

// The one way the program writes a file it owns (project files, lists):
// the data goes to a temporary file in the target's folder, which replaces
// the target only by commit(). Until then an existing target is untouched;
// a writer destroyed without commit() removes its temporary file.
// An existing target's permissions are kept.
class CAtomicFileWriter
{
public:
    explicit CAtomicFileWriter(const QString& targetPath);
    ~CAtomicFileWriter();

    CAtomicFileWriter(const CAtomicFileWriter&) = delete;
    CAtomicFileWriter& operator=(const CAtomicFileWriter&) = delete;

    // False when the temporary file cannot be created; errorString() says why.
    bool open();
    bool write(const QByteArray& data);
    // Replaces the target; false (and the target unchanged) on any error.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    QString errorString() const;

    // Test seam: when set, every write asks it first and fails when it
    // returns false, as a full disk would.
    using WriteFault = std::function<bool(qint64 bytesWrittenSoFar)>;
    static void setWriteFaultForTesting(WriteFault fault);

    // Writes `data` to `targetPath` in one go with the rules above.
    static bool writeWhole(const QString& targetPath, const QByteArray& data, QString* error = nullptr);

private:
    std::unique_ptr<QSaveFile> m_file;
    qint64 m_written = 0;
    QString m_error;
};
