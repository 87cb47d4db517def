/*
 * Turns a list of entries into the button table that Init hands to SetButtons. The constructor
 * only stores the bitmap number and the entries; images and buttons come with Init.
 */
#include "app/frame/CMainToolBar.h"

#include "app/frame/CommandIds.h"

namespace {

constexpr QRgb kMaskColour = qRgb(255, 0, 255);

} // namespace

CMainToolBar::CMainToolBar(int bitmapId, QList<Entry> entries, QWidget* parent)
    : CToolBarEx(parent)
    , m_bitmapId(bitmapId)
    , m_entries(std::move(entries))
{
}

QList<ToolBarButtonInfo> CMainToolBar::MakeTable(const QList<Entry>& entries)
{
    QList<ToolBarButtonInfo> table;
    for (const Entry& entry : entries) {
        ToolBarButtonInfo button;
        button.image = entry.image;
        button.command = entry.command;
        // Command 0 makes a separator whatever style the entry names: {-1, 0, 0} gets state 0 and
        // TBSTYLE_SEP.
        button.state = entry.command ? TBSTATE_ENABLED : 0;
        button.style = entry.command ? entry.style : TBSTYLE_SEP;
        button.shown = 1;
        table.append(button);
    }
    return table;
}

bool CMainToolBar::HasButtonText(int command) const
{
    if (command == ID_CUSTOMIZE || command == Cmd::TextOptions || command == Cmd::IconOptions)
        return true;
    for (const Entry& entry : m_entries) {
        // Separators carry command 0, so without the first test a query for 0 would count as a
        // button.
        if (entry.command != 0 && entry.command == command)
            return true;
    }
    return false;
}

void CMainToolBar::Init()
{
    LoadTrueColorImages(m_bitmapId, kMaskColour);
    SetButtons(MakeTable(m_entries), toTextOnRight);
}
