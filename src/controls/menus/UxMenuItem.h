#pragma once

#include <QString>
#include <QtGlobal>

class QAction;

// The record behind one item of a UxMenu: its text (with an optional tab
// before the shortcut text), its images and the flags it was made with.
struct UxMenuItem {
    QString text;
    int sharedImageIndex = -1; // index in UxMenu's shared command images
    unsigned flags = 0; // the MF_ flags of the item
    unsigned commandId = 0;
    bool matched = false; // scratch mark of RebuildItemRecords
    QAction* action = nullptr; // the menu item

    void SetText(const QString& newText) { text = newText; }
};
