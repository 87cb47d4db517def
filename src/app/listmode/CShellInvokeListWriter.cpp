/*
 * Composes a list file's text in memory and, as a separate step, writes such text to a new
 * temporary file. Compose takes the folder and the destination name from the first path alone.
 * Folder, destination and names go through EscapeLine, while the tags go out as they stand, since
 * an escaped "<" would no longer read as a tag. Nothing is kept between the two calls, and a file
 * that WriteTemporary returns is the caller's to remove.
 */
#include "app/listmode/CShellInvokeListWriter.h"

#include "app/listmode/ShellInvokeListFormat.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Format = ShellInvokeListFormat;

namespace {

void appendLine(std::string& out, std::string_view line)
{
    out += line;
    out += Format::kLineEnd;
}

void appendName(std::string& out, std::string_view name)
{
    appendLine(out, Format::EscapeLine(name));
}

// "/a/b.txt" gives "/a". For "/b.txt" the slash is at 0 and the part before it would be empty, so
// the root is named outright.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

std::string CShellInvokeListWriter::Compose(Mode mode, const std::vector<std::string>& absolutePaths)
{
    // The paths stay as given: a lexical clean-up of ".." could name
    // another file than the one the file manager meant.
    const std::vector<std::string>& paths = absolutePaths;
    const std::string folder = paths.empty() ? std::string() : folderOf(paths.front());
    // "/home/docs" gives "docs"; the root and an empty folder leave nothing, hence the fallback
    // name.
    std::string folderName = folder.substr(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/') + 1);
    if (folderName.empty())
        folderName = "Untitled";

    std::string out;
    appendLine(out, Format::kVersion2);
    appendLine(out, Format::kBuildingModeTag);
    appendLine(out, mode == Mode::AllToOne ? Format::kAllToOneValue : Format::kOneToOneValue);
    appendLine(out, Format::kCurrentFolderTag);
    appendName(out, folder);
    appendLine(out, Format::kDestinationTag);
    appendName(out, folderName + ".pdf");
    appendLine(out, Format::kSelectedFilesTag);
    // The closing slash keeps "/a/bc" from counting as inside "/a/b". The root already ends in
    // one, and a second would match no path.
    const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + '/';
    for (const std::string& path : paths)
        appendName(out, path.starts_with(prefix) ? std::string_view(path).substr(prefix.size()) : path);
    return out;
}

std::string CShellInvokeListWriter::WriteTemporary(const std::string& folder, const std::string& contents,
                                                   std::string& error)
{
    // mkstemps replaces the six X in place, so `path` then holds the real name; its 4 is the
    // length of ".txt".
    static constexpr char kName[] = "velmora-list-XXXXXX.txt";
    std::string path = folder.empty() || folder.back() == '/' ? folder + kName : folder + '/' + kName;
    // mkstemps creates the file for its owner only, and never an existing one.
    const int fd = ::mkstemps(path.data(), 4);
    if (fd < 0) {
        error = std::strerror(errno);
        return {};
    }
    std::size_t written = 0;
    // write may take fewer bytes than it was given, so each round goes on from `written`.
    while (written < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk. The text is
            // taken before close and unlink, which may change errno.
            error = std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(path.c_str());
            return {};
        }
        written += std::size_t(n);
    }
    // Some file systems report a failed write only on close, so the file counts as written only
    // after this.
    if (::close(fd) != 0) {
        error = std::strerror(errno);
        ::unlink(path.c_str());
        return {};
    }
    return path;
}
