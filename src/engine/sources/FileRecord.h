#pragma once

#include "engine/sources/DragDropFileItem.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct ShellChild;
struct stat;

// The one way a file record is made from the disk. Every record made here
// has the same fields: its path and name (a name's bytes kept as
// LocalFileName carries them), the entry's attributes, its size (0 for a
// folder) and its last write time; the rest keep their defaults.
namespace FileRecord {

// The record of an entry as a folder listing gives it.
DragDropFileItem FromEntry(const ShellChild& entry);
// Sets the fields read from the disk to those of `entry`, keeping the rest.
void Update(DragDropFileItem& item, const ShellChild& entry);
// The record of the entry `name` (its bytes) of `folder` (a path ending in
// "/"), from what stat says of it: of its target when `link` says the
// folder holds a link.
DragDropFileItem FromStat(const QString& folder, const QByteArray& name, const struct stat& info, bool link);
// The record of an entry by its path alone, for a walk that did not ask
// stat: the other fields keep their defaults.
DragDropFileItem FromName(const QString& folder, const QByteArray& name);

// Reads the entry at the record's path again and updates the fields read
// from the disk; the path stays as it is. False, the record unchanged, when
// the path names neither a folder nor a regular file (a link counts as
// what it leads to): a FIFO, socket, device or broken link is no source.
// Touches the disk: not on the GUI thread.
bool Refresh(DragDropFileItem& item);
// The record of a path, read as Refresh reads it.
std::optional<DragDropFileItem> FromPath(const QString& path);

} // namespace FileRecord
