#pragma once

#include <QString>
#include <QStringList>

// The files under the given folders (and the given files) that hold any of
// the secrets in UTF-8, UTF-16 (either order) or Latin-1; empty when none.
QStringList FilesHoldingSecrets(const QStringList& roots, const QStringList& secrets);
