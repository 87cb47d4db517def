/*
 * Turns the installed faces into one CFontItem record per exact name, kept in a sorted list and a
 * name map, and ties list boxes to recent lists. The manager owns the records; the recent lists
 * only point to them. A change in a font folder goes through a watcher and a delay timer to
 * OnFontChange, which deletes and rebuilds the records, so a CFontItem pointer is good only until
 * then. The program-wide instance reads the TrueType switch and configuration path once, when
 * GetFontListManager creates it, so both must be set before that.
 */
#include "controls/fonts/CFontListManager.h"

#include "controls/fonts/CFontFaceCatalogue.h"
#include "controls/fonts/CFontItem.h"
#include "controls/fonts/CFontListBox.h"
#include "controls/fonts/CFontListManager_p.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

bool g_trueTypeOnly = false;
// Read on each CreateFontChangeWindow call, so it may still be switched on after the catalogue is
// built; switching it off does not stop a watcher that already runs.
bool g_watchFontChanges = false;
CFontListManager* g_manager = nullptr;

void destroyManager()
{
    delete g_manager;
    g_manager = nullptr;
}

quint32 typeFlagsOf(const FontFaces::Face& face)
{
    switch (face.kind) {
    case FontFaces::Kind::TrueType:
        return CFontItem::TrueTypeType | (face.openTypeFile ? quint32(CFontItem::TrueTypeOpenType) : 0u);
    case FontFaces::Kind::OpenTypeCff: return CFontItem::TrueTypeType | CFontItem::PostScriptOpenType;
    case FontFaces::Kind::Type1: return CFontItem::DeviceType;
    case FontFaces::Kind::Bitmap: break;
    }
    return CFontItem::RasterType;
}

// Folds ASCII capitals only, so the order does not depend on the locale; an accented capital and
// its small letter stay different.
char16_t folded(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

} // namespace

CFontListManager::CFontListManager(bool trueTypeOnly, const QString& fontConfigFile)
    : m_trueTypeOnly(trueTypeOnly)
    , m_fontConfigFile(fontConfigFile)
    , m_globalList(CRecentFontList::Global, QString::fromLatin1(kGlobalListName))
{
    EnumerateFonts();
}

CFontListManager::~CFontListManager()
{
    DeleteFaces();
}

void CFontListManager::CreateFontChangeWindow()
{
    if (!g_watchFontChanges || m_watcher)
        return;
    m_watcher = std::make_unique<QFileSystemWatcher>();
    // QFileSystemWatcher does not look into subfolders, but fontconfig's folder list already
    // includes the folders below the configured ones. Folders absent at this moment are skipped.
    for (const QString& folder : FontFaces::fontFolders(m_fontConfigFile)) {
        if (QFileInfo(folder).isDir())
            m_watcher->addPath(folder);
    }
    // A package installs many files at once: look again once it is quiet.
    m_changeDelay = std::make_unique<QTimer>();
    m_changeDelay->setSingleShot(true);
    m_changeDelay->setInterval(1000);
    QObject::connect(m_changeDelay.get(), &QTimer::timeout, [this] { OnFontChange(); });
    // The overload without arguments restarts the running timer with the interval set above:
    // changes at 0, 400 and 900 ms give one OnFontChange at about 1900 ms.
    QObject::connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, m_changeDelay.get(),
                     qOverload<>(&QTimer::start));
}

// The list and the map point to the same records, so they are deleted through the list alone and
// both containers are emptied together.
void CFontListManager::DeleteFaces()
{
    qDeleteAll(m_faces);
    m_faces.clear();
    m_faceMap.clear();
}

void CFontListManager::EnumerateFonts()
{
    const auto faces = CFontFaceCatalogue::Get(m_trueTypeOnly, m_fontConfigFile);
    for (const FontFaces::Face& face : *faces)
        AddFontItem(new CFontItem(face.name, typeFlagsOf(face), face.file, face.index));
    SortFontItems(m_faces);
}

// The returned index is the place at the end of the list and holds only until the next sort;
// EnumerateFonts adds every face first and sorts once.
int CFontListManager::AddFontItem(CFontItem* item)
{
    if (m_faceMap.contains(item->GetFaceName())) {
        delete item;
        return -1;
    }
    m_faces.append(item);
    m_faceMap.insert(item->GetFaceName(), item);
    return int(m_faces.size()) - 1;
}

// When one name is the start of the other, the shorter comes first: "Arial" against "arial black"
// agrees for five units and then gives -1.
int CFontListManager::CompareFaceNames(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = folded(a.at(i).unicode());
        const char16_t y = folded(b.at(i).unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void CFontListManager::SortFontItems(QList<CFontItem*>& items)
{
    std::sort(items.begin(), items.end(), [](const CFontItem* a, const CFontItem* b) {
        const int order = CompareFaceNames(a->GetFaceName(), b->GetFaceName());
        // std::sort does not keep the order of equal elements, so names differing only in case
        // need this second test: "Arial" goes before "arial" because 'A' is the smaller unit.
        return order != 0 ? order < 0 : a->GetFaceName() < b->GetFaceName();
    });
}

CRecentFontList* CFontListManager::RegisterListBox(CFontListBox* listBox, const FontListName& listName)
{
    UnregisterListBox(listBox);
    CRecentFontList* list = &m_globalList;
    if (listName.kind == CRecentFontList::Named) {
        list = m_nameMap.value(listName.name);
        if (!list) {
            // The lists are held by unique_ptr, so the plain pointers in m_nameMap and
            // m_listBoxMap stay valid when the vector grows.
            m_ownedLists.push_back(std::make_unique<CRecentFontList>(CRecentFontList::Named, listName.name));
            list = m_ownedLists.back().get();
            m_nameMap.insert(listName.name, list);
        }
    } else if (listName.kind == CRecentFontList::Private) {
        m_ownedLists.push_back(std::make_unique<CRecentFontList>(CRecentFontList::Private, QString()));
        list = m_ownedLists.back().get();
    }
    list->AddListBox(listBox);
    m_listBoxMap.insert(listBox, list);
    return list;
}

void CFontListManager::UnregisterListBox(CFontListBox* listBox)
{
    CRecentFontList* list = m_listBoxMap.take(listBox);
    if (!list)
        return;
    list->RemoveListBox(listBox);
    // A private list has just this one list box and dies with its registration, which ends the
    // pointer RegisterListBox returned. Named lists stay, even when empty, because m_nameMap still
    // points to them.
    if (list->GetKind() == CRecentFontList::Private) {
        std::erase_if(m_ownedLists, [list](const auto& owned) { return owned.get() == list; });
    }
}

bool CFontListManager::IsRecentFace(CFontListBox* listBox, const QString& faceName) const
{
    const CRecentFontList* list = FindRecentList(listBox);
    return list && list->HasFace(faceName);
}

void CFontListManager::OnFontChange()
{
    CFontFaceCatalogue::Invalidate();
    // From here until Relink the recent lists hold pointers to deleted records. Relink uses only
    // the stored names, never the old pointers, and needs the new map, so it must follow
    // EnumerateFonts.
    DeleteFaces();
    EnumerateFonts();
    auto lookup = [this](const QString& name) { return FindFont(name); };
    m_globalList.Relink(lookup);
    for (const auto& list : m_ownedLists)
        list->Relink(lookup);
    // keys() returns a copy, so the loop does not depend on the map staying unchanged while the
    // list boxes refresh.
    for (CFontListBox* listBox : m_listBoxMap.keys())
        listBox->RefreshContents();
}

void SetTrueTypeFontsOnly(bool trueTypeOnly)
{
    g_trueTypeOnly = trueTypeOnly;
}

void SetFontChangeWatch(bool watch)
{
    g_watchFontChanges = watch;
}

void SetFontConfigFile(const QString& path)
{
    FontFaces::setConfigFile(path);
}

CFontListManager& GetFontListManager()
{
    if (!g_manager) {
        Q_ASSERT_X(QCoreApplication::instance(), "GetFontListManager", "needs the application object");
        g_manager = new CFontListManager(g_trueTypeOnly, FontFaces::configFile());
        // Post routines run in reverse order of registration. Making the strip first means the
        // catalogue is destroyed before the strip.
        GetDefaultIconStrip();
        qAddPostRoutine(destroyManager);
    }
    return *g_manager;
}

CFontListManager* ExistingFontListManager()
{
    return g_manager;
}

const QPixmap& GetDefaultIconStrip()
{
    // Kept on the heap and freed with the application: a pixmap must not
    // outlive the GUI.
    static QPixmap* strip = nullptr;
    if (!strip) {
        strip = new QPixmap(100, 24);
        // A new QPixmap has undefined content, and columns 1, 2 and 4 are never painted.
        strip->fill(Qt::transparent);
        QPainter painter(strip);
        for (int row = 0; row < 2; ++row) {
            FontFaces::paintTypeIcon(painter, QRect(0, row * 12, 20, 12), false, row == 1);
            FontFaces::paintTypeIcon(painter, QRect(60, row * 12, 20, 12), true, row == 1);
        }
        qAddPostRoutine([] {
            delete strip;
            strip = nullptr;
        });
    }
    return *strip;
}
