#pragma once

#include <string>

// Which file writing to a path replaces, under the rule every writer of
// the program follows (PDF output, project files, the profile, the key
// file). Plain POSIX, no Qt: the PDF layer uses it too.
enum class ReplaceTargetError {
    None,
    // A link in a sticky, world-writable folder (such as /tmp) made by a
    // user who owns neither the folder nor is us.
    PlantedLink,
    // The same, met as a folder on the way to the file.
    PlantedFolderLink,
    // Links lead round in a circle or too far (ELOOP).
    TooManyLinks,
};

// The file that `destination` names: the target of a symbolic link, so
// that the link stays and the file it points to gets the new content
// (the link itself when it leads nowhere). The path is walked a name at a
// time and every link on it, at its end or as a folder on the way, is
// followed as the kernel follows links in a sticky, world-writable folder:
// one planted there by another user is refused, or writing through it
// could replace a file of the victim's in a folder the planter chose. The
// target holds no links, so what it names does not change when a link met
// on the way is changed later. Leaves `target` unchanged on an error.
ReplaceTargetError ResolveReplaceTarget(const std::string& destination, std::string& target);

// Why `error` refuses a write, in words for a message that names the file
// before them ("it is a link that another user made in a shared folder").
std::string ReplaceTargetErrorText(ReplaceTargetError error);

// The folder part of a path, with its final "/" ("" for a bare name).
std::string FolderOfPath(const std::string& path);
