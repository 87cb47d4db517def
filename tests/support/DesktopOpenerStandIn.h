#pragma once

#include <QStringList>

// A stand-in for the desktop's opener. The program opens a file with Qt's
// desktop services, which run xdg-open with the file's address; this one,
// first on PATH, opens nothing and writes each address down. Qt picks its
// opener once, at the first open of the program's life, so a test program
// installs the stand-in before anything may open.
namespace DesktopOpenerStandIn {

// Puts the stand-in first on PATH for the rest of the program; false when
// it could not be written or its path would not survive Qt's command line.
bool Install();
// The addresses it was given since the last Forget, in order.
QStringList Opened();
void Forget();

} // namespace DesktopOpenerStandIn
