/*
 * Turns a list of paths into clipboard data and back again. Put hands the clipboard what
 * MakeMimeData builds, and Get runs Read over what the clipboard holds. Writer and reader must
 * agree on the formats, and nothing is kept between calls.
 */
#include "browser/CFileClipboard.h"

#include "platform/LocalFileName.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString kGnomeFormat = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCutFormat = QStringLiteral("application/x-kde-cutselection");

} // namespace

QMimeData* CFileClipboard::MakeMimeData(const QStringList& paths, bool cut)
{
    // The URLs carry the names' bytes, which QUrl would lose where they
    // are not UTF-8.
    auto* data = new QMimeData;
    QByteArray uriList;
    QByteArray gnome = cut ? "cut" : "copy";
    for (const QString& path : paths) {
        const QByteArray url = LocalFileName::ToFileUrl(path);
        uriList += url + "\r\n";
        gnome += '\n' + url;
    }
    data->setData(QStringLiteral("text/uri-list"), uriList);
    data->setData(kGnomeFormat, gnome);
    data->setData(kKdeCutFormat, cut ? "1" : "0");
    QStringList shown;
    for (const QString& path : paths)
        shown.append(LocalFileName::Display(path));
    data->setText(shown.join(QLatin1Char('\n')));
    return data;
}

bool CFileClipboard::Read(const QMimeData* data, QStringList& paths, bool& cut)
{
    // Cleared before the null test, so that a failed read never leaves the caller's old values
    // behind.
    paths.clear();
    cut = false;
    if (!data)
        return false;
    QList<QByteArray> urls;
    if (data->hasFormat(kGnomeFormat)) {
        const QList<QByteArray> lines = data->data(kGnomeFormat).split('\n');
        cut = !lines.isEmpty() && lines.first().trimmed() == "cut";
        urls = lines.mid(1);
    } else {
        urls = data->data(QStringLiteral("text/uri-list")).split('\n');
        cut = data->data(kKdeCutFormat).startsWith('1');
    }
    // Splitting at '\n' leaves the '\r' of a "\r\n" ending, which trimmed() takes off; an entry
    // that yields no path is skipped.
    for (const QByteArray& url : std::as_const(urls)) {
        const QString path = LocalFileName::FromFileUrl(url.trimmed());
        if (!path.isEmpty())
            paths << path;
    }
    return !paths.isEmpty();
}

void CFileClipboard::Put(const QStringList& paths, bool cut)
{
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(MakeMimeData(paths, cut));
}

bool CFileClipboard::Get(QStringList& paths, bool& cut)
{
    return Read(QGuiApplication::clipboard()->mimeData(), paths, cut);
}
