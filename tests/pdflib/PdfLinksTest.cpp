/*
 * Writes one-page documents with web links and reads them back through outside tools, so the
 * checks rest on what reached the file. writeLinkPage runs the test's drawing code inside an open
 * page; linkAnnotations then picks the link dictionaries out of qpdf's JSON, and resolved and
 * numbers turn their entries into values that can be compared. The tests cover borders, rectangles
 * under a changed coordinate system, unusual characters in addresses, and refused arguments.
 */
#include "pdflib/PdfLib.h"

#include "PdfCheck.h"
#include "PdfTestUtil.h"
#include "TempDir.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The document is closed before the path is returned, so callers read a finished file. The check
// inside is an EXPECT because the fatal ASSERT macros work only in functions that return void.
QString writeLinkPage(const TempDir& dir, const std::function<void(PDF*)>& draw)
{
    const QString path = dir.filePath(QStringLiteral("links.pdf"));
    PdfPtr p = newPdf();
    EXPECT_EQ(beginDocument(p.get(), path), 1);
    PDF_begin_page(p.get(), 595, 842);
    draw(p.get());
    PDF_end_page(p.get());
    PDF_close(p.get());
    return path;
}

// The link annotations of the file as qpdf sees them (qpdf --json=2).
QList<QJsonObject> linkAnnotations(const QString& path)
{
    QList<QJsonObject> links;
    // In qpdf's JSON version 2 the "qpdf" entry is an array of two: general facts about the file
    // first, then the map of objects used here.
    const QJsonObject objects = PdfCheck::qpdfJson(path)[QStringLiteral("qpdf")][1].toObject();
    for (const auto& entry : objects) {
        // Stream objects carry "stream" in place of "value", so they give an empty object here and
        // fall through the subtype test.
        const QJsonObject value = entry.toObject()[QStringLiteral("value")].toObject();
        if (value[QStringLiteral("/Subtype")].toString() == QLatin1String("/Link"))
            links.append(value);
    }
    return links;
}

QList<double> numbers(const QJsonValue& array)
{
    QList<double> result;
    for (const auto& v : array.toArray())
        result.append(v.toDouble());
    return result;
}

// The objects qpdf refers to by "n 0 R" are separate entries; a direct
// dictionary is inline.
QJsonObject resolved(const QString& path, const QJsonValue& value)
{
    if (value.isObject())
        return value.toObject();
    // A reference such as "7 0 R" is listed under the key "obj:7 0 R". If it is not found the
    // result is an empty object, and the caller's comparison fails.
    const QJsonObject objects = PdfCheck::qpdfJson(path)[QStringLiteral("qpdf")][1].toObject();
    return objects[QStringLiteral("obj:") + value.toString()].toObject()[QStringLiteral("value")].toObject();
}

TEST(PdfLinksTest, LinkCarriesItsAddressAndTheBorderAsSet)
{
    TempDir dir;
    const QString path = writeLinkPage(dir, [](PDF* p) {
        PDF_set_border_color(p, 1, 0, 0);
        PDF_set_border_style(p, "dashed", 2);
        PDF_set_border_dash(p, 1, 1);
        PDF_add_weblink(p, 0, 799.9, 595, 842, "https://example.org/help");
    });
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(path, &report)) << qPrintable(report);
    const QList<QJsonObject> links = linkAnnotations(path);
    ASSERT_EQ(links.size(), 1);
    const QJsonObject& link = links[0];
    const QJsonObject action = resolved(path, link[QStringLiteral("/A")]);
    EXPECT_EQ(action[QStringLiteral("/S")].toString(), QStringLiteral("/URI"));
    // The "u:" prefix is qpdf's JSON mark for a text string and is not part of the address in the
    // file.
    EXPECT_EQ(action[QStringLiteral("/URI")].toString(), QStringLiteral("u:https://example.org/help"));
    EXPECT_EQ(numbers(link[QStringLiteral("/Rect")]), (QList<double>{0, 799.9, 595, 842}));
    EXPECT_EQ(numbers(link[QStringLiteral("/C")]), (QList<double>{1, 0, 0}));
    const QJsonObject border = resolved(path, link[QStringLiteral("/BS")]);
    // /D is used twice in a border style: here as the name for dashed, the value of /S, and below
    // as the key of the dash array.
    EXPECT_EQ(border[QStringLiteral("/S")].toString(), QStringLiteral("/D"));
    EXPECT_EQ(border[QStringLiteral("/W")].toDouble(), 2);
    EXPECT_EQ(numbers(border[QStringLiteral("/D")]), (QList<double>{1, 1}));
}

TEST(PdfLinksTest, BorderDefaultsToThinSolidBlack)
{
    TempDir dir;
    const QString path = writeLinkPage(dir, [](PDF* p) { PDF_add_weblink(p, 10, 10, 20, 20, "https://example.org/"); });
    const QList<QJsonObject> links = linkAnnotations(path);
    ASSERT_EQ(links.size(), 1);
    const QJsonObject border = resolved(path, links[0][QStringLiteral("/BS")]);
    EXPECT_EQ(border[QStringLiteral("/S")].toString(), QStringLiteral("/S"));
    EXPECT_EQ(border[QStringLiteral("/W")].toDouble(), 1);
    EXPECT_EQ(numbers(links[0][QStringLiteral("/C")]), (QList<double>{0, 0, 0}));
}

// The expected values are left, bottom, right and top, in the order of /Rect, and not a width and
// height.
struct RectCase {
    const char* name;
    bool userCoordinates;
    double tx, ty, degrees;
    QList<double> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const RectCase& c, std::ostream* out)
{
    *out << c.name;
}

class PdfLinksRectTest : public ::testing::TestWithParam<RectCase>
{
};

// The rectangle (0 0 100 30) after the translation and rotation.
TEST_P(PdfLinksRectTest, RectangleIsTheBoundingBoxOnThePage)
{
    const RectCase c = GetParam();
    TempDir dir;
    const QString path = writeLinkPage(dir, [&](PDF* p) {
        PDF_set_parameter(p, "usercoordinates", c.userCoordinates ? "true" : "false");
        PDF_save(p);
        PDF_translate(p, c.tx, c.ty);
        PDF_rotate(p, c.degrees);
        PDF_add_weblink(p, 0, 0, 100, 30, "https://example.org/");
        PDF_restore(p);
    });
    const QList<QJsonObject> links = linkAnnotations(path);
    ASSERT_EQ(links.size(), 1);
    const QList<double> rect = numbers(links[0][QStringLiteral("/Rect")]);
    ASSERT_EQ(rect.size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(rect[i], c.expected[i], 0.01) << "coordinate " << i;
}

// A quarter turn takes (x, y) to (-y, x), so the corners span x from -30 to 0 and y from 0 to 100;
// adding (200, 300) gives 170 to 200 and 300 to 400. The last case has the same transformation,
// but without user coordinates the rectangle stays as passed.
INSTANTIATE_TEST_SUITE_P(
    Transforms, PdfLinksRectTest,
    ::testing::Values(RectCase{"translated", true, 200, 300, 0, {200, 300, 300, 330}},
                      RectCase{"quarter turn", true, 200, 300, 90, {170, 300, 200, 400}},
                      RectCase{"half turn", true, 200, 300, 180, {100, 270, 200, 300}},
                      // cos 30 = 0.866: corners (86.6, 50), (-15, 25.98), (71.6, 75.98).
                      RectCase{"thirty degrees", true, 200, 300, 30, {185, 300, 286.60, 375.98}},
                      RectCase{"page coordinates ignore the transformation", false, 200, 300, 90, {0, 0, 100, 30}}));

TEST(PdfLinksTest, AddressesWithAnyCharactersSurviveAndKeepTheFileSound)
{
    TempDir dir;
    // The second closing parenthesis has no partner and would end a PDF literal string early if
    // written unescaped; the backslash is special there too. The hex escapes are UTF-8 bytes.
    const char* url = "https://example.org/\xC3\xA4rger/(a)\\b)?q=1 2&x=\xE2\x82\xAC";
    const QString path = writeLinkPage(dir, [&](PDF* p) { PDF_add_weblink(p, 10, 10, 200, 40, url); });
    QString report;
    ASSERT_TRUE(PdfCheck::qpdfCheck(path, &report)) << qPrintable(report);
    const PdfCheck::ToolResult urls = PdfCheck::run(QStringLiteral("pdfinfo"), {QStringLiteral("-url"), path});
    ASSERT_TRUE(urls.ok());
    const QString escaped = QStringLiteral("https://example.org/%C3%A4rger/(a)\\b)?q=1%202&x=%E2%82%AC");
    EXPECT_TRUE(QString::fromUtf8(urls.out).contains(escaped)) << urls.out.constData();
    // Percent-decoding gives back the address as given.
    EXPECT_EQ(QByteArray::fromPercentEncoding(escaped.toUtf8()), QByteArray(url));
}

TEST(PdfLinksTest, BadBorderOrEmptyAddressIsRefused)
{
    TempDir dir;
    PdfPtr p = newPdf();
    ASSERT_EQ(beginDocument(p.get(), dir.filePath(QStringLiteral("bad.pdf"))), 1);
    PDF_begin_page(p.get(), 595, 842);
    EXPECT_THROW(PDF_set_border_style(p.get(), "dotted", 1), PdfLibError);
    EXPECT_EQ(PDF_get_errnum(p.get()), PdfErrValue);

    // A new object starts with error number 0, so the number read below comes from the empty
    // address and not from the border style refused above.
    PdfPtr q = newPdf();
    ASSERT_EQ(beginDocument(q.get(), dir.filePath(QStringLiteral("bad2.pdf"))), 1);
    PDF_begin_page(q.get(), 595, 842);
    EXPECT_THROW(PDF_add_weblink(q.get(), 0, 0, 10, 10, ""), PdfLibError);
    EXPECT_EQ(PDF_get_errnum(q.get()), PdfErrValue);
}

} // namespace
