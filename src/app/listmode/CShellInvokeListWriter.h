#pragma once

#include <string>
#include <vector>

// Writes the list file for a build started from a file-manager menu: the
// first file's folder, the names relative to it (names in other folders
// whole), and "<folder name>.pdf" as the destination of an "All to One"
// build, in the second version of ShellInvokeListFormat, which holds any
// name. The reader is CShellInvokeBuildingDialog. Plain C++ on the names'
// bytes: velmora-list, which links no Qt, writes it.
class CShellInvokeListWriter
{
public:
    enum class Mode { OneToOne, AllToOne };

    // The file's bytes for absolute paths (as the file system holds them).
    static std::string Compose(Mode mode, const std::vector<std::string>& absolutePaths);

    // Writes the list into a new file only the user can read, in
    // `folder`; returns its path, or an empty text with `error` set.
    static std::string WriteTemporary(const std::string& folder, const std::string& contents, std::string& error);
};
