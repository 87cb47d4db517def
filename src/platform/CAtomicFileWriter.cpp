#include "CAtomicFileWriter.h"

#include <QSaveFile>

#include <mutex>

namespace {

std::mutex g_faultMutex;
CAtomicFileWriter::WriteFault g_fault;

bool faultAllows(qint64 written)
{
    std::lock_guard lock(g_faultMutex);
    return !g_fault || g_fault(written);
}

} // namespace

CAtomicFileWriter::CAtomicFileWriter(const QString& targetPath)
    : m_file(std::make_unique<QSaveFile>(targetPath))
{
}

CAtomicFileWriter::~CAtomicFileWriter()
{
    cancel();
}

bool CAtomicFileWriter::open()
{
    if (m_file->open(QIODevice::WriteOnly))
        return true;
    m_error = m_file->errorString();
    return false;
}

bool CAtomicFileWriter::write(const QByteArray& data)
{
    if (!m_file->isOpen())
        return false;
    if (!faultAllows(m_written)) {
        m_error = QStringLiteral("No space left on device");
        m_file->cancelWriting();
        return false;
    }
    if (m_file->write(data) != data.size()) {
        m_error = m_file->errorString();
        m_file->cancelWriting();
        return false;
    }
    m_written += data.size();
    return true;
}

bool CAtomicFileWriter::commit()
{
    if (!m_file->isOpen())
        return false;
    if (m_file->commit())
        return true;
    if (m_error.isEmpty())
        m_error = m_file->errorString();
    return false;
}

void CAtomicFileWriter::cancel()
{
    if (m_file->isOpen()) {
        m_file->cancelWriting();
        m_file->commit(); // with writing cancelled this only removes the temporary file
    }
}

QString CAtomicFileWriter::errorString() const
{
    return m_error;
}

void CAtomicFileWriter::setWriteFaultForTesting(WriteFault fault)
{
    std::lock_guard lock(g_faultMutex);
    g_fault = std::move(fault);
}

bool CAtomicFileWriter::writeWhole(const QString& targetPath, const QByteArray& data, QString* error)
{
    CAtomicFileWriter writer(targetPath);
    const bool ok = writer.open() && writer.write(data) && writer.commit();
    if (!ok && error)
        *error = writer.errorString();
    return ok;
}
