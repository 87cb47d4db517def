#pragma once

// Checks of a PDF file through readers that are not ours: qpdf and
// poppler's command-line tools. Tests call these rather than parsing PDF.

#include <QByteArray>
#include <QImage>
#include <QJsonDocument>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace PdfCheck {

struct ToolResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

// Runs a program and waits for it (at most two minutes).
ToolResult run(const QString& program, const QStringList& arguments);

// `qpdf --check`: true when qpdf finds neither errors nor warnings.
bool qpdfCheck(const QString& path, QString* report = nullptr, const QString& password = QString());

// pdfinfo's "Key: value" lines, values trimmed (UTF-8).
QMap<QString, QString> info(const QString& path, const QString& password = QString());
int pageCount(const QString& path, const QString& password = QString());
// Media box sizes in points, one per page.
QList<QSizeF> pageSizes(const QString& path, const QString& password = QString());

struct Encryption {
    bool encrypted = false;
    int R = 0;
    int V = 0;
    int P = 0;
    QString streamMethod; // "RC4", "AESv2", "AESv3", "none"
    QMap<QString, bool> allowed; // qpdf's permission names, e.g. "print high resolution"
};
Encryption encryption(const QString& path, const QString& password = QString());

// `qpdf --check-linearization` finds no errors.
bool isLinearized(const QString& path);

struct ImageEntry {
    int page = 0;
    QString type; // image, smask, stencil
    int width = 0;
    int height = 0;
    QString color; // gray, rgb, cmyk, index, ...
    int components = 0;
    int bpc = 0;
    QString encoding; // image, jpeg, jpx, ccitt, jbig2
};
QList<ImageEntry> images(const QString& path, const QString& password = QString());
// The raw bytes of each image stream as the PDF holds them (pdfimages -all).
QList<QByteArray> imageStreams(const QString& path, const QString& password = QString());

struct FontEntry {
    QString name;
    QString type;
    QString encoding;
    bool embedded = false;
    bool subset = false;
    bool unicode = false;
};
QList<FontEntry> fonts(const QString& path);

// pdftotext of the whole document or one page (1-based; 0 for all).
QString text(const QString& path, int page = 0);

// pdftoppm of one page (1-based) at `dpi`; a null image on failure.
QImage renderPage(const QString& path, int page, int dpi = 72, const QString& password = QString());

// The same with mupdf's renderer (mutool draw), a second reader.
QImage renderPageWithMupdf(const QString& path, int page, int dpi = 72);

// `qpdf --json` (version 2) of the document.
QJsonDocument qpdfJson(const QString& path, const QString& password = QString());

// The fields of the document's form as qpdf reads them: full name -> value
// as its JSON gives it ("u:Alice", "/Yes", "" for none); kids that share a
// name (the buttons of a radio group) are one entry.
QMap<QString, QString> formFields(const QString& path);
// The form asks viewers to make its fields' appearances anew.
bool formNeedsAppearances(const QString& path);

// Largest difference of any channel between two images of the same size;
// 255 when the sizes differ.
int maxChannelDifference(const QImage& a, const QImage& b);
// Share of pixels whose channels differ by more than `tolerance`.
double differingPixelShare(const QImage& a, const QImage& b, int tolerance);

} // namespace PdfCheck
