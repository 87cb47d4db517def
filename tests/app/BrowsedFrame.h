#pragma once

#include <QString>
#include <QStringList>

class CMainFrame;

// Browses a folder in the main window as the Go menu does (the pending
// folder, then the tree) and waits until its listing has arrived whole.
bool browseTo(CMainFrame& frame, const QString& path);

// Selects exactly the rows of these names in the Explorer-like list.
void selectNames(CMainFrame& frame, const QStringList& names);
