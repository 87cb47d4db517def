#include "WindowWaitReport.h"

#include "EventWait.h"

#include "platform/WindowThreadWaits.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The frame's own file when it names one of its path (a program the
// test started itself), else `program`; empty for a shared library's.
QString binaryOf(const QString& file, const QString& program)
{
    if (file.contains(QStringLiteral(".so")))
        return {};
    return QFileInfo(file).isAbsolute() && QFileInfo::exists(file) ? file : program;
}

// The program's frames of one report's stack, "file(+0xoffset)" as the C
// library writes them, named; the others left out.
QStringList namedFrames(const QStringList& frames, const QString& program)
{
    static const QRegularExpression ownFrame(QStringLiteral(R"(^\s*(.*)\(\+0x([0-9a-f]+)\))"));
    QString binary;
    QStringList offsets;
    for (const QString& frame : frames) {
        const QRegularExpressionMatch match = ownFrame.match(frame);
        const QString file = match.hasMatch() ? binaryOf(match.captured(1), program) : QString();
        if (file.isEmpty())
            continue;
        binary = file;
        // A return address: the call lies just before it.
        offsets << QStringLiteral("0x") + QString::number(match.captured(2).toULongLong(nullptr, 16) - 1, 16);
    }
    if (offsets.isEmpty())
        return frames;
    QProcess names;
    names.start(QStringLiteral("addr2line"), QStringList{QStringLiteral("-f"), QStringLiteral("-C"),
                                                         QStringLiteral("-p"), QStringLiteral("-e"), binary}
                                                 + offsets);
    if (!names.waitForFinished(kEventWaitMs))
        return frames;
    QStringList named;
    for (const QString& line : QString::fromLocal8Bit(names.readAllStandardOutput()).split(u'\n')) {
        if (!line.isEmpty() && !line.startsWith(u'?'))
            named << QStringLiteral("    ") + line;
    }
    return named;
}

} // namespace

QString WindowWaitReport::Variable()
{
    return QString::fromLatin1(WindowThreadWaits::kCheckVariable);
}

QString WindowWaitReport::Found(const QByteArray& standardError, const QString& program)
{
    const QString report = QString::fromLatin1(WindowThreadWaits::kReportLine);
    QStringList found;
    const QStringList lines = QString::fromLocal8Bit(standardError).split(u'\n');
    for (qsizetype k = 0; k < lines.size(); ++k) {
        if (!lines.at(k).startsWith(report))
            continue;
        QStringList frames;
        while (k + 1 < lines.size() && lines.at(k + 1).startsWith(QStringLiteral("    ")))
            frames << lines.at(++k);
        found << lines.at(k - frames.size()) + u'\n' + namedFrames(frames, program).join(u'\n');
    }
    return found.join(u'\n');
}
