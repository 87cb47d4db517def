#pragma once

#include "controls/fonts/CRecentFontList.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>

#include <memory>

class CFontItem;
class CFontListBox;
class QFileSystemWatcher;
class QTimer;

// How a font list box names the recent list it joins: the global list, a
// list of its own (private), or a list shared by name.
struct FontListName {
    CRecentFontList::Kind kind = CRecentFontList::Private;
    QString name;

    static FontListName Global() { return {CRecentFontList::Global, QString()}; }
    static FontListName Private() { return {CRecentFontList::Private, QString()}; }
    static FontListName Named(const QString& name) { return {CRecentFontList::Named, name}; }
};

// The process-wide catalogue of installed font faces that the font list
// boxes show: one record per face name, sorted by name without regard to
// case. See CFontListManager_p.h for how faces are named; every name listed
// with TrueType-only set is one the PDF layer can load and embed.
//
// GetFontListManager() builds the catalogue on first use, which must come
// after the application object exists; it is destroyed with the application.
// GUI thread only.
class CFontListManager
{
public:
    static constexpr const char* kGlobalListName = "$$GLOBALMRULIST$$";

    // A catalogue of its own over the faces of a fontconfig configuration
    // file (empty: the system's). The program uses GetFontListManager().
    explicit CFontListManager(bool trueTypeOnly, const QString& fontConfigFile = QString());
    virtual ~CFontListManager();

    CFontListManager(const CFontListManager&) = delete;
    CFontListManager& operator=(const CFontListManager&) = delete;

    bool IsTrueTypeOnly() const { return m_trueTypeOnly; }
    int GetFontCount() const { return int(m_faces.size()); }
    // The caller keeps the index in range.
    CFontItem* GetFontAt(int index) const { return m_faces.at(index); }
    // The record with exactly this name (case included), or null.
    CFontItem* FindFont(const QString& faceName) const { return m_faceMap.value(faceName); }

    // Takes the record; a name already held keeps its first record, the new
    // one is deleted and -1 returned. Otherwise the record's index.
    int AddFontItem(CFontItem* item);

    // Sorts by face name, folding only A-Z to lower case and comparing
    // UTF-16 units; names equal that way keep a case-sensitive order.
    static void SortFontItems(QList<CFontItem*>& items);
    static int CompareFaceNames(const QString& a, const QString& b);

    // Registers a list box (moving it from any list it was in) and returns
    // the recent list it now belongs to.
    CRecentFontList* RegisterListBox(CFontListBox* listBox, const FontListName& listName);
    void UnregisterListBox(CFontListBox* listBox);
    CRecentFontList* FindRecentList(CFontListBox* listBox) const { return m_listBoxMap.value(listBox); }
    bool IsRecentFace(CFontListBox* listBox, const QString& faceName) const;
    CRecentFontList* GetGlobalList() { return &m_globalList; }

    // Enumerates the faces again, keeps the faces of the recent lists that
    // are still installed and tells every registered list box to refresh.
    void OnFontChange();

    // With the watch switch on (SetFontChangeWatch), starts watching the
    // font folders once, so that fonts installed or removed while the
    // program runs reach the lists; otherwise does nothing. The list boxes
    // call it when they are made.
    void CreateFontChangeWindow();
    bool IsWatchingFontChanges() const { return m_watcher != nullptr; }

private:
    void EnumerateFonts();
    void DeleteFaces();

    bool m_trueTypeOnly;
    QString m_fontConfigFile;
    QHash<QString, CFontItem*> m_faceMap;
    QList<CFontItem*> m_faces;
    QHash<CFontListBox*, CRecentFontList*> m_listBoxMap;
    std::vector<std::unique_ptr<CRecentFontList>> m_ownedLists;
    QHash<QString, CRecentFontList*> m_nameMap;
    CRecentFontList m_globalList;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::unique_ptr<QTimer> m_changeDelay;
};

// Limits the catalogue to TrueType and OpenType faces. Only a call before
// the catalogue is built has an effect; the application makes it at start.
void SetTrueTypeFontsOnly(bool trueTypeOnly);

// Whether the catalogue follows font changes while the program runs (off:
// it keeps the faces found when it was built).
void SetFontChangeWatch(bool watch);

// Makes the catalogue use a fontconfig configuration file in place of the
// system's; for tests, before the catalogue is built.
void SetFontConfigFile(const QString& path);

// The catalogue, built on first use.
CFontListManager& GetFontListManager();
// The catalogue if it is built (and not yet destroyed with the application), else null.
CFontListManager* ExistingFontListManager();

// The shared icon strip of the font list boxes: two rows (plain, selected)
// of five 20 by 12 cells; column 0 TrueType, column 3 OpenType.
const QPixmap& GetDefaultIconStrip();
