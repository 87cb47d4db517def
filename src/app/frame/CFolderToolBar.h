#pragma once

#include "app/frame/CMainToolBar.h"

// The folder toolbar: up, folders, views, sort, filter, move, remove,
// refresh and "Show PDF Only". It keeps the check states of Folders and
// "Show PDF Only" in the profile.
class CFolderToolBar : public CMainToolBar
{
    Q_OBJECT

public:
    static constexpr int kId = 1006;
    explicit CFolderToolBar(QWidget* parent = nullptr);

    // Read the stored state (remembering where it lives) and return it;
    // 0 when section or name is empty.
    int LoadShowFoldersTree(const QString& section, const QString& name);
    int LoadShowPDFFiles(const QString& section, const QString& name);
    // Write the buttons' check states where the loaders read them; do
    // nothing when the loaders never ran.
    void SaveShowFoldersTree();
    void SaveShowPDFFiles();

    bool IsChecked(int command) const;
    void SetChecked(int command, bool checked);

private:
    struct StoredCheck {
        QString section;
        QString name;
        int value = 0;
    };
    int Load(StoredCheck& stored, const QString& section, const QString& name, int defaultValue);
    void Save(StoredCheck& stored, int command);

    StoredCheck m_showFoldersTree;
    StoredCheck m_showPDFFiles;
};
