/*
 * Copies a fixed array of texts into CStringTable, one per command id. Lookups of these ids find
 * the texts only once Register() has run. Running it again sets the same texts under the same ids.
 */
#include "app/frame/CAppStrings.h"

#include "app/frame/CommandIds.h"
#include "controls/toolbars/CStringTable.h"

namespace CAppStrings {

void Register()
{
    static const struct {
        int id;
        const char* text;
    } strings[] = {
        {Cmd::LoadSettings, "Load Settings\nLoad Settings"},
        {Cmd::SaveSettings, "Save Settings\nSave Settings"},
        {Cmd::BuildButton, "Build selected files to PDF\nBuild"},
        {Cmd::Settings, "Settings\nSettings"},
        {Cmd::HelpButton, "Help\nHelp"},
        {Cmd::UpOneLevel, "Up one level\nUp"},
        {Cmd::ShowFolders, "Show Folders\nFolders"},
        {Cmd::Views, "Views\nViews"},
        {Cmd::Sort, "Sort file\nSort"},
        {Cmd::Filter, "File Filter\nFilter"},
        {Cmd::MoveUp, "Move up selected file\nMove Up"},
        {Cmd::MoveDown, "Move down selected file\nMove Down"},
        {Cmd::Remove, "Remove selected file\nRemove"},
        {Cmd::RefreshButton, "Refresh\nRefresh"},
        {Cmd::ShowPDFOnly, "Show PDF files only\nShow PDF Only"},
        {Cmd::Go, "Go\nGo"},
        {Cmd::SearchPdf, "PDF Doc Info Finder\nSearch PDF"},
    };
    // Each text goes in whole, with both halves still joined by the newline. It is decoded as
    // UTF-8, so a character outside ASCII must be stored in that encoding above.
    for (const auto& entry : strings)
        CStringTable::Set(entry.id, QString::fromUtf8(entry.text));
}

} // namespace CAppStrings
