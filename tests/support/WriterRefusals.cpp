/*
 * Makes, for each kind of refused destination, the files or links that cause the refusal, and
 * lists them with the messages expected. A row's set-up function builds its part of the scene it
 * is given and returns the path to write to, so it has to run before the writer is tried. Handing
 * files to another user id needs root.
 */
#include "WriterRefusals.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uid_t kVictim = SharedPathScene::kVictim;

// The path returned is the link's own, not that of the file in home it points to.
QString plantedFileLink(const SharedPathScene& scene)
{
    scene.link(QStringLiteral("shared/report.pdf"), scene.path(QStringLiteral("home/important.txt")),
               SharedPathScene::kAttacker);
    return scene.path(QStringLiteral("shared/report.pdf"));
}

// Here the last part of the path is no link: only the folder before it is, so a check of the file
// alone would not notice.
QString plantedFolderLink(const SharedPathScene& scene)
{
    scene.link(QStringLiteral("shared/dir"), scene.path(QStringLiteral("home")), SharedPathScene::kAttacker);
    return scene.path(QStringLiteral("shared/dir/important.txt"));
}

// Each link names the other, so the path never resolves. Both belong to the victim, so their owner
// is not what gets them refused.
QString linksInACircle(const SharedPathScene& scene)
{
    scene.link(QStringLiteral("home/a.pdf"), scene.path(QStringLiteral("home/b.pdf")), kVictim);
    scene.link(QStringLiteral("home/b.pdf"), scene.path(QStringLiteral("home/a.pdf")), kVictim);
    return scene.path(QStringLiteral("home/a.pdf"));
}

QString missingFolder(const SharedPathScene& scene)
{
    return scene.path(QStringLiteral("home/gone/report.pdf"));
}

// Makes a folder, a pipe or, for other types, an empty file, and returns its path. The mode is set
// last with chmod because the modes given at creation are cut by the umask, while chmod sets 0555
// or 0444 exactly.
QString victims(const SharedPathScene& scene, const char* name, mode_t type, mode_t mode)
{
    const QByteArray path = QFile::encodeName(scene.path(QString::fromLatin1(name)));
    if (type == S_IFDIR)
        ::mkdir(path.constData(), 0700);
    else if (type == S_IFIFO)
        ::mkfifo(path.constData(), 0600);
    else
        ::close(::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    ::chown(path.constData(), kVictim, kVictim);
    ::chmod(path.constData(), mode);
    return QFile::decodeName(path);
}

QString folderNotWritable(const SharedPathScene& scene)
{
    // 0555 has no write bit even for the owner, so the victim can't create report.pdf in it; the
    // file itself is not made.
    return victims(scene, "home/locked", S_IFDIR, 0555) + QStringLiteral("/report.pdf");
}

QString notARegularFile(const SharedPathScene& scene)
{
    return victims(scene, "home/pipe.pdf", S_IFIFO, 0600);
}

QString readOnlyFile(const SharedPathScene& scene)
{
    return victims(scene, "home/kept.pdf", S_IFREG, 0444);
}

// The name has 304 characters, above the 255 bytes that common Linux file systems allow for one.
QString nameTooLong(const SharedPathScene& scene)
{
    return scene.path(QStringLiteral("home/") + QString(300, u'x') + QStringLiteral(".pdf"));
}

} // namespace

const std::vector<WriterRefusal>& WriterRefusals()
{
    // Built at the first call and kept, so the reference returned stays valid. The two reasons in
    // a row differ where the file writer gives the system's own words (MissingFolder,
    // FolderNotWritable) and where it does not refuse (ReadOnlyFile).
    static const std::vector<WriterRefusal> refusals = {
        {"PlantedFileLink", plantedFileLink, "it is a link that another user made in a shared folder",
         "it is a link that another user made in a shared folder",
         "\"%1\" can't be written: it is a link that another user made in a shared folder."},
        {"PlantedFolderLink", plantedFolderLink,
         "a folder on its path is a link that another user made in a shared folder",
         "a folder on its path is a link that another user made in a shared folder",
         "\"%1\" can't be written: a folder on its path is a link that another user made in a shared folder."},
        {"LinksInACircle", linksInACircle, "Too many levels of symbolic links", "Too many levels of symbolic links",
         "\"%1\" can't be written: Too many levels of symbolic links."},
        {"MissingFolder", missingFolder, "its folder does not exist", "No such file or directory",
         "The folder \"%2\" does not exist."},
        {"FolderNotWritable", folderNotWritable, "its folder is not writable", "Permission denied",
         "You have no permission to create files in the folder \"%2\"."},
        {"NotARegularFile", notARegularFile, "it is not a regular file", "it is not a regular file",
         "\"%1\" can't be written: it is not a regular file."},
        // A file is replaced by a rename, which its own rights do not stop:
        // only the PDF writer, which keeps its rights, refuses it.
        {"ReadOnlyFile", readOnlyFile, "the file is read-only", nullptr,
         "Destination PDF file already exist and please check whether:\n"
         "(1) the PDF file has been used by other programs.\n"
         "(2) the PDF file has 'Read-only' or 'Hidden' attributes."},
        {"NameTooLong", nameTooLong, "File name too long", "File name too long",
         "\"%1\" can't be written: File name too long."},
    };
    return refusals;
}
