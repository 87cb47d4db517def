#include "CFileClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kGnomeFormat = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCutFormat = QStringLiteral("application/x-kde-cutselection");

} // namespace

QMimeData* CFileClipboard::MakeMimeData(const QStringList& paths, bool cut)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    QByteArray gnome = cut ? "cut" : "copy";
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls << url;
        gnome += '\n' + url.toEncoded();
    }
    data->setUrls(urls);
    data->setData(kGnomeFormat, gnome);
    data->setData(kKdeCutFormat, cut ? "1" : "0");
    data->setText(paths.join(QLatin1Char('\n')));
    return data;
}

bool CFileClipboard::Read(const QMimeData* data, QStringList& paths, bool& cut)
{
    paths.clear();
    cut = false;
    if (!data)
        return false;
    QList<QUrl> urls;
    if (data->hasFormat(kGnomeFormat)) {
        const QList<QByteArray> lines = data->data(kGnomeFormat).split('\n');
        cut = !lines.isEmpty() && lines.first().trimmed() == "cut";
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (!lines[i].trimmed().isEmpty())
                urls << QUrl::fromEncoded(lines[i].trimmed());
        }
    } else {
        urls = data->urls();
        cut = data->data(kKdeCutFormat).startsWith('1');
    }
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return !paths.isEmpty();
}

void CFileClipboard::Put(const QStringList& paths, bool cut)
{
    QGuiApplication::clipboard()->setMimeData(MakeMimeData(paths, cut));
}

bool CFileClipboard::Get(QStringList& paths, bool& cut)
{
    return Read(QGuiApplication::clipboard()->mimeData(), paths, cut);
}
