#pragma once

#include <QString>
#include <QtGlobal>

class QAction;

// The record behind one item of a UxMenu: its text (with an optional tab
// before the shortcut text), its images and the flags it was made with.
struct UxMenuItem
{
    QString text;
    int ownImageIndex = -1;     // the image of the item itself (its action's icon)
    int sharedImageIndex = -1;  // index in UxMenu's shared command images
    int imageId = -1;           // -1: no image of its own; 0: from an icon or list
    unsigned flags = 0;         // the MF_ flags of the item
    unsigned commandId = 0;
    bool matched = false;       // scratch mark of RebuildItemRecords
    QAction* action = nullptr;  // the menu item

    void SetText(const QString& newText) { text = newText; }
    QString GetText() const { return text; }
};
