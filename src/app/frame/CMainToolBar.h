#pragma once

#include "controls/toolbars/CToolBarEx.h"

#include <QList>

// What the three main toolbars share: their button table, made of the
// image and command of each entry, and the rule that every button of the
// table shows its label in the "Selective text on right" mode.
class CMainToolBar : public CToolBarEx
{
    Q_OBJECT

public:
    struct Entry {
        int image; // -1 for a separator
        int command;
        quint8 style;
    };

    CMainToolBar(int bitmapId, QList<Entry> entries, QWidget* parent = nullptr);

    bool HasButtonText(int command) const override;
    void Init() override;

    static QList<ToolBarButtonInfo> MakeTable(const QList<Entry>& entries);

private:
    int m_bitmapId;
    QList<Entry> m_entries;
};
