#pragma once

#include <QString>

class QWidget;

// Pictures of widgets for review, written only when VELMORA_SCREENSHOT_DIR
// names a folder.
namespace Screenshots {

// The folder, or "" when no pictures are wanted.
QString shotDir();
// Writes the widget as <name>.png into the folder (a test failure when it cannot).
void save(QWidget* widget, const QString& name);

} // namespace Screenshots
