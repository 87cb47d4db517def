#include "PdfWriter_p.h"

#include "PdfDocument_p.h"
#include "PdfParameters_p.h"
#include "PdfSecurity_p.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFileInfo>
#include <QSaveFile>

namespace {

struct WriteFailed {};

// Feeds QPDFWriter's output into the save file; a short write stops it.
class SaveFilePipeline : public Pipeline
{
public:
    explicit SaveFilePipeline(QSaveFile& file) : Pipeline("save file", nullptr), m_file(file) {}

    void write(unsigned char const* data, size_t length) override
    {
        if (m_file.write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
            throw WriteFailed();
    }
    void finish() override {}

private:
    QSaveFile& m_file;
};

QString qtPath(const std::string& path)
{
    return QString::fromUtf8(path.data(), qsizetype(path.size()));
}

[[noreturn]] void cannotCreate(const std::string& destination, const QString& reason)
{
    pdfFail(PdfErrCannotCreate, PdfLibError::Category::InputOutput,
            "Cannot create \"" + destination + "\": " + reason.toStdString(), destination);
}

} // namespace

void pdfCheckDestination(const std::string& destination)
{
    const QFileInfo target(qtPath(destination));
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir())
        cannotCreate(destination, QStringLiteral("its folder does not exist"));
    if (!folder.isWritable())
        cannotCreate(destination, QStringLiteral("its folder is not writable"));
    if (target.exists() && !target.isFile())
        cannotCreate(destination, QStringLiteral("it is not a regular file"));
    if (target.exists() && !target.isWritable())
        cannotCreate(destination, QStringLiteral("the file is read-only"));
}

void pdfWriteDocument(QPDF& pdf, const std::string& destination, const PdfParameters& parameters,
                      bool linearize, const std::string& minimumVersion)
{
    QSaveFile file(qtPath(destination));
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(destination, file.errorString());
    try {
        QPDFWriter writer(pdf);
        SaveFilePipeline pipeline(file);
        writer.setOutputPipeline(&pipeline);
        writer.setMinimumPDFVersion(parameters.compatibilityText());
        if (!minimumVersion.empty())
            writer.setMinimumPDFVersion(minimumVersion);
        if (parameters.deterministic) {
            writer.setStaticID(true);
            writer.setStaticAesIV(true);
        }
        pdfApplySecurity(writer, parameters);
        writer.setLinearization(linearize);
        writer.write();
    } catch (const WriteFailed&) {
        file.cancelWriting();
        pdfFail(PdfErrCannotWrite, PdfLibError::Category::InputOutput,
                "Cannot write \"" + destination + "\": " + file.errorString().toStdString(), destination);
    }
    if (!file.commit()) {
        pdfFail(PdfErrCannotWrite, PdfLibError::Category::InputOutput,
                "Cannot write \"" + destination + "\": " + file.errorString().toStdString(), destination);
    }
}
