#pragma once

#include <QString>
#include <QStringList>

// The desktop's base folders as the environment names them; nothing is
// looked at, so any thread may ask.
namespace XdgFolders {

// The user's home folder, cleaned.
QString Home();
// Whether `path` is home or lies under it (never for a home of "/").
bool InHome(const QString& path);
// The data folders by priority: the user's own first, then the shared ones,
// each once.
QStringList Data();
// The config folders by priority, the same way.
QStringList Config();
// `paths` without those in home or in the user's own data and config
// folders, wherever those lie: what is left is shared by the system.
QStringList Shared(const QStringList& paths);
// `folders` each with `leaf` appended.
QStringList Under(QStringList folders, const QString& leaf);

} // namespace XdgFolders
