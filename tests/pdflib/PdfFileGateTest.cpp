// The object's file gate (PDF_set_file_gate): the calls on the files read
// in place go through it, a refusal fails the load as a file that cannot be
// read, with the gate's words, and a cancel stops it as a cancel does.

#include "ImageFixtures.h"
#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

struct GatedSource {
    const char* name;
    const char* file;
};

void PrintTo(const GatedSource& c, std::ostream* out)
{
    *out << c.name;
}

class PdfFileGateTest : public ::testing::TestWithParam<GatedSource>
{
protected:
    void SetUp() override
    {
        const QString name = QString::fromLatin1(GetParam().file);
        source = dir.filePath(name);
        if (name.endsWith(QStringLiteral(".pdf"))) {
            ASSERT_TRUE(ImageFixtures::writePdf(source, {QSizeF(300, 400), QSizeF(400, 300)}));
        } else if (name.startsWith(QStringLiteral("deep"))) {
            // 16-bit samples: decoded, not copied.
            ASSERT_TRUE(ImageFixtures::writeImage(
                source, ImageFixtures::pattern(90, 60, 3).convertToFormat(QImage::Format_RGBA64), "PNG"));
        } else {
            ASSERT_TRUE(ImageFixtures::writeImage(source, ImageFixtures::pattern(90, 60, 3),
                                                  name.endsWith(QStringLiteral(".png")) ? "PNG" : "JPEG"));
        }
    }

    // Builds a document of the source at `out`; what the layer threw, if anything.
    std::optional<PdfLibError> build(const QString& out, const PdfFileGate* gate)
    {
        PdfPtr p = newPdf();
        if (gate)
            PDF_set_file_gate(p.get(), *gate);
        // Whatever a call's failure, it is thrown.
        PDF_set_parameter(p.get(), "imagewarning", "true");
        PDF_set_parameter(p.get(), "pdiwarning", "true");
        try {
            EXPECT_EQ(beginDocument(p.get(), out), 1);
            if (QString::fromLatin1(GetParam().file).endsWith(QStringLiteral(".pdf"))) {
                const int document = PDF_open_pdi_document(p.get(), utf8(source).c_str(), 0, "");
                const int page = PDF_open_pdi_page(p.get(), document, 1, "");
                PDF_begin_page(p.get(), 300, 400);
                PDF_fit_pdi_page(p.get(), page, 0, 0, "");
                PDF_end_page(p.get());
                PDF_close_pdi_page(p.get(), page);
            } else {
                const int image = PDF_load_image(p.get(), "auto", utf8(source).c_str(), 0, "");
                PDF_begin_page(p.get(), 200, 200);
                PDF_fit_image(p.get(), image, 0, 0, " boxsize {200 200} fitmethod meet ");
                PDF_end_page(p.get());
            }
            PDF_close(p.get());
        } catch (const PdfLibError& error) {
            return error;
        }
        return std::nullopt;
    }

    TempDir dir;
    QString source;
};

} // namespace

// A gate that runs every call on another thread gives the document the
// same bytes as no gate; it is asked for the source's calls.
TEST_P(PdfFileGateTest, CallsRunElsewhereGiveTheSameDocument)
{
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    ASSERT_FALSE(build(plain, nullptr).has_value());
    std::atomic<int> calls{0};
    std::atomic<int> closes{0};
    PdfFileGate gate;
    gate.run = [&calls](const std::string&, std::function<void()> call, const std::function<bool()>&) {
        ++calls;
        std::thread(std::move(call)).join();
        return PdfFileCallAnswer{};
    };
    gate.leave = [&closes](const std::string&, const std::function<void()>& call) {
        ++closes;
        call();
    };
    const QString gated = dir.filePath(QStringLiteral("gated.pdf"));
    const std::optional<PdfLibError> error = build(gated, &gate);
    ASSERT_FALSE(error.has_value()) << error->message();
    EXPECT_GT(calls.load(), 0);
    EXPECT_GT(closes.load(), 0);
    QString report;
    EXPECT_TRUE(PdfCheck::qpdfCheck(gated, &report)) << report.toStdString();
    QFile a(plain);
    QFile b(gated);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

// Fault guarded: a read the job's gate gave up on (its disk does not
// answer) was taken for the end of the file, and the source called damaged.
TEST_P(PdfFileGateTest, ARefusalFailsTheLoadWithTheGatesWords)
{
    PdfFileGate gate;
    gate.run = [](const std::string&, const std::function<void()>&, const std::function<bool()>&) {
        PdfFileCallAnswer answer;
        answer.kind = PdfFileCallAnswer::Kind::Refused;
        answer.message = "The disk does not answer.";
        return answer;
    };
    const std::optional<PdfLibError> error = build(dir.filePath(QStringLiteral("out.pdf")), &gate);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), PdfErrCannotOpenInput) << error->message();
    EXPECT_NE(error->message().find("The disk does not answer."), std::string::npos) << error->message();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.pdf"))));
}

TEST_P(PdfFileGateTest, ACancelStopsTheLoadAsACancel)
{
    PdfFileGate gate;
    gate.run = [](const std::string&, const std::function<void()>&, const std::function<bool()>&) {
        PdfFileCallAnswer answer;
        answer.kind = PdfFileCallAnswer::Kind::Cancelled;
        return answer;
    };
    const std::optional<PdfLibError> error = build(dir.filePath(QStringLiteral("out.pdf")), &gate);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number(), PdfErrCancelled) << error->message();
}

INSTANTIATE_TEST_SUITE_P(Sources, PdfFileGateTest,
                         ::testing::Values(GatedSource{"Jpeg", "photo.jpg"}, GatedSource{"Png", "picture.png"},
                                           GatedSource{"DecodedPng", "deep.png"}, GatedSource{"Pdf", "scan.pdf"}),
                         [](const auto& info) { return std::string(info.param.name); });
