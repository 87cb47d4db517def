/*
 * Runs command-line PDF readers as child processes and turns what they print, or the files they
 * write, into values a test can compare. The readers are started through run(), and passwordArgs()
 * puts the password options in front where a password is taken. A reader that fails mostly shows
 * as an empty or default result, not as an error of its own. The two image comparisons at the end
 * start no program and work on pixels already in memory.
 */
#include "PdfCheck.h"

#include "EventWait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace PdfCheck {

namespace {

// An empty password adds no option. qpdf takes option and password joined in one argument; the
// other tools get "-upw" and the password as two.
QStringList passwordArgs(const QString& tool, const QString& password)
{
    if (password.isEmpty())
        return {};
    if (tool == QLatin1String("qpdf"))
        return {QStringLiteral("--password=") + password};
    return {QStringLiteral("-upw"), password};
}

} // namespace

// The exit code stays -1 when the program does not start, runs out of time or crashes, so ok() is
// false in each case. Output is filled in only once the program has ended by itself.
ToolResult run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForStarted(kEventWaitMs))
        return result;
    // A program that reads its input sees the end of it at once instead of waiting for data until
    // the time is up.
    process.closeWriteChannel();
    // A reader going over a file of hundreds of pages can take minutes on
    // a busy machine: only a reader that hangs reaches this.
    if (!process.waitForFinished(4 * kEventWaitMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    // QProcess has gathered both streams during the wait, so a program with much output does not
    // block on a full pipe.
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// The report is filled on failure too, standard output first and then the errors. qpdf exits with
// 3 for warnings alone, which also gives false here.
bool qpdfCheck(const QString& path, QString* report, const QString& password)
{
    const ToolResult result = run(QStringLiteral("qpdf"), passwordArgs(QStringLiteral("qpdf"), password)
                                                              + QStringList{QStringLiteral("--check"), path});
    if (report)
        *report = QString::fromUtf8(result.out + result.err);
    return result.ok();
}

// The page range makes pdfinfo print a size line for each page, which pageSizes() looks up. The
// map is empty when pdfinfo fails.
QMap<QString, QString> info(const QString& path, const QString& password)
{
    const ToolResult result =
        run(QStringLiteral("pdfinfo"),
            passwordArgs(QStringLiteral("pdfinfo"), password)
                + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                              QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("100000"), path});
    QMap<QString, QString> values;
    if (!result.ok())
        return values;
    for (const QString& line : QString::fromUtf8(result.out).split(QLatin1Char('\n'))) {
        // Only the first colon splits the line, so a value keeps its own: "CreationDate: Mon
        // 10:20" gives the value "Mon 10:20". Lines with no colon, or with nothing before it, are
        // skipped.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            values.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return values;
}

int pageCount(const QString& path, const QString& password)
{
    bool ok = false;
    // Without a "Pages" line the value is an empty string, which does not convert, so a reader
    // that failed gives -1 and not 0.
    const int pages = info(path, password).value(QStringLiteral("Pages")).toInt(&ok);
    return ok ? pages : -1;
}

QList<QSizeF> pageSizes(const QString& path, const QString& password)
{
    const QMap<QString, QString> values = info(path, password);
    // Anchored at the start only: in "595 x 842 pts (A4)" the text after "pts" is ignored.
    static const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    QList<QSizeF> sizes;
    const int pages = values.value(QStringLiteral("Pages")).toInt();
    for (int page = 1; page <= pages; ++page) {
        // The number is padded to four places to match pdfinfo's own key, so page 7 is looked up
        // with three spaces of padding before the 7. A page without a matching line adds nothing,
        // and the sizes after it move up one place in the list.
        const QString key = QStringLiteral("Page %1 size").arg(page, 4);
        const QRegularExpressionMatch match = size.match(values.value(key));
        if (match.hasMatch())
            sizes.append(QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()));
    }
    return sizes;
}

// When qpdf fails, for instance on a wrong password, the result is the same as for a file without
// encryption: encrypted is false and the numbers are 0.
Encryption encryption(const QString& path, const QString& password)
{
    const ToolResult result = run(QStringLiteral("qpdf"), passwordArgs(QStringLiteral("qpdf"), password)
                                                              + QStringList{QStringLiteral("--show-encryption"), path});
    Encryption enc;
    const QString out = QString::fromUtf8(result.out);
    if (!result.ok() || out.contains(QLatin1String("File is not encrypted")))
        return enc;
    enc.encrypted = true;
    for (const QString& rawLine : out.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        const int sep = line.indexOf(QLatin1Char(':'));
        // The first four characters are the label, so "R = 6" gives 6. Permission lines are told
        // apart by their ending: "print high resolution: not allowed" does not end in ": allowed",
        // so its name is stored with false.
        if (line.startsWith(QLatin1String("R = ")))
            enc.R = line.mid(4).toInt();
        else if (line.startsWith(QLatin1String("V = ")))
            enc.V = line.mid(4).toInt();
        else if (line.startsWith(QLatin1String("P = ")))
            enc.P = line.mid(4).toInt();
        else if (line.startsWith(QLatin1String("stream encryption method:")))
            enc.streamMethod = line.mid(sep + 1).trimmed();
        else if (sep > 0
                 && (line.endsWith(QLatin1String(": allowed")) || line.endsWith(QLatin1String(": not allowed"))))
            enc.allowed.insert(line.left(sep).trimmed(), line.endsWith(QLatin1String(": allowed")));
    }
    return enc;
}

bool isLinearized(const QString& path)
{
    const ToolResult result = run(QStringLiteral("qpdf"), {QStringLiteral("--check-linearization"), path});
    // The exit status alone is not enough: the phrase must be in standard output as well.
    return result.ok() && QString::fromUtf8(result.out).contains(QLatin1String("no linearization errors"));
}

// The exit code is not looked at. A run without output splits into a single empty line, so the
// loop does not start and the list is empty.
QList<ImageEntry> images(const QString& path, const QString& password)
{
    const ToolResult result = run(QStringLiteral("pdfimages"), passwordArgs(QStringLiteral("pdfimages"), password)
                                                                   + QStringList{QStringLiteral("-list"), path});
    QList<ImageEntry> entries;
    const QStringList lines = QString::fromUtf8(result.out).split(QLatin1Char('\n'));
    for (int i = 2; i < lines.size(); ++i) { // a header line and a rule come first
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Columns are split at runs of spaces, and the last one read has index 8. This also drops
        // the empty line after the final line break.
        if (f.size() < 9)
            continue;
        ImageEntry e;
        e.page = f[0].toInt();
        e.type = f[2];
        e.width = f[3].toInt();
        e.height = f[4].toInt();
        e.color = f[5];
        e.components = f[6].toInt();
        e.bpc = f[7].toInt();
        e.encoding = f[8];
        entries.append(e);
    }
    return entries;
}

QList<QByteArray> imageStreams(const QString& path, const QString& password)
{
    QTemporaryDir dir;
    run(QStringLiteral("pdfimages"),
        passwordArgs(QStringLiteral("pdfimages"), password)
            + QStringList{QStringLiteral("-all"), path, dir.filePath(QStringLiteral("img"))});
    QList<QByteArray> streams;
    // pdfimages numbers its files with leading zeros, so the order by name is the order in which
    // it wrote them while the numbers have the same width. The contents are read into memory
    // because the folder goes when the function returns.
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            streams.append(file.readAll());
    }
    return streams;
}

QList<FontEntry> fonts(const QString& path)
{
    const ToolResult result = run(QStringLiteral("pdffonts"), {path});
    QList<FontEntry> entries;
    const QStringList lines = QString::fromUtf8(result.out).split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return entries;
    // Columns are fixed-width; the rule line of dashes gives their bounds.
    QList<QPair<int, int>> columns;
    const QString& rule = lines[1];
    // Collects each run of dashes as start and length: "---- --" gives (0, 4) and (5, 2). The loop
    // header has no step because both branches move i on themselves.
    for (int i = 0; i < rule.size();) {
        if (rule[i] != QLatin1Char('-')) {
            ++i;
            continue;
        }
        int end = i;
        while (end < rule.size() && rule[end] == QLatin1Char('-'))
            ++end;
        columns.append({i, end - i});
        i = end;
    }
    // The table has seven columns, of which the first six are read; with fewer, the indexes used
    // below could run past the list.
    if (columns.size() < 7)
        return entries;
    for (int i = 2; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty())
            continue;
        // Cut by position and not at spaces, since a value can hold a space itself, as "Type 1"
        // does. On a line that is too short the field comes out empty, and a yes/no column then
        // reads as false.
        auto field = [&](int c) { return line.mid(columns[c].first, columns[c].second).trimmed(); };
        FontEntry e;
        e.name = field(0);
        e.type = field(1);
        e.encoding = field(2);
        e.embedded = field(3) == QLatin1String("yes");
        e.subset = field(4) == QLatin1String("yes");
        e.unicode = field(5) == QLatin1String("yes");
        entries.append(e);
    }
    return entries;
}

QString text(const QString& path, int page)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The final "-" sends the text to standard output, where run() collects it. For a single page,
    // first and last page are the same number.
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << path << QStringLiteral("-");
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args).out);
}

// "-singlefile" keeps the page number out of the output name, so the file is exactly the base name
// plus ".png". The image is loaded before the temporary folder is removed.
QImage renderPage(const QString& path, int page, int dpi, const QString& password)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("page"));
    const ToolResult result = run(QStringLiteral("pdftoppm"),
                                  passwordArgs(QStringLiteral("pdftoppm"), password)
                                      + QStringList{QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                                    QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                    QString::number(page), QStringLiteral("-singlefile"), path, base});
    if (!result.ok())
        return {};
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

QImage renderPageWithMupdf(const QString& path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.png"));
    const ToolResult result =
        run(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                       QString::number(dpi), QStringLiteral("-o"), file, path, QString::number(page)});
    if (!result.ok())
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The exit code is not looked at, so JSON printed along with a warning status is still used.
// Output that is not JSON gives a null document.
QJsonDocument qpdfJson(const QString& path, const QString& password)
{
    const ToolResult result = run(QStringLiteral("qpdf"), passwordArgs(QStringLiteral("qpdf"), password)
                                                              + QStringList{QStringLiteral("--json=2"), path});
    return QJsonDocument::fromJson(result.out);
}

QMap<QString, QString> formFields(const QString& path)
{
    QMap<QString, QString> fields;
    // A missing key gives an empty object or array at each step, so a file without a form, or one
    // qpdf cannot read, ends as an empty map.
    const QJsonArray list = qpdfJson(path).object().value("acroform").toObject().value("fields").toArray();
    for (const auto& field : list) {
        const QJsonObject f = field.toObject();
        // Inserting replaces an earlier entry of the same name, so the value of the last one
        // listed stays.
        fields.insert(f.value("fullname").toString(), f.value("value").toVariant().toString());
    }
    return fields;
}

bool formNeedsAppearances(const QString& path)
{
    return qpdfJson(path).object().value("acroform").toObject().value("needappearances").toBool();
}

// Gives the worst single channel, not a sum: (10, 20, 30) against (12, 15, 30) is 5. Alpha is not
// compared, and two null images have equal sizes and give 0.
int maxChannelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    // With 32 bits a pixel in both images, a row can be read as an array of QRgb whatever format
    // came in.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))});
        }
    }
    return worst;
}

double differingPixelShare(const QImage& a, const QImage& b, int tolerance)
{
    // Null images count as wholly different, which also keeps the division at the end from
    // dividing by zero.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                                    std::abs(qBlue(p[col]) - qBlue(q[col]))});
            // Strictly more: with a tolerance of 5, a difference of 5 is not counted and 6 is. A
            // pixel counts once, however many of its channels differ.
            if (d > tolerance)
                ++differing;
        }
    }
    return double(differing) / (double(x.width()) * x.height());
}

} // namespace PdfCheck
