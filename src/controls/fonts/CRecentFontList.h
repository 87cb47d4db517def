#pragma once

#include <QHash>
#include <QList>
#include <QString>

class CFontItem;
class CFontListBox;

// A group of font list boxes registered with the catalogue under one name.
// A list may hold recent faces, shown first in its list boxes; nothing in
// the program adds any, so the lists only group their list boxes. They live
// in memory only.
class CRecentFontList
{
public:
    enum Kind { Global = 0, Named = 1, Private = 3 };

    CRecentFontList(Kind kind, const QString& name);
    virtual ~CRecentFontList();

    Kind GetKind() const { return m_kind; }
    const QString& GetName() const { return m_name; }

    // Faces of the list, sorted by name; the set is keyed by exact name.
    const QList<CFontItem*>& GetFaces() const { return m_faceArray; }
    bool HasFace(const QString& faceName) const { return m_faceSet.contains(faceName); }
    void AddFace(CFontItem* item);
    // Looks every face up again by name and keeps those still found.
    template <class Lookup>
    void Relink(Lookup lookup);

    const QList<CFontListBox*>& GetListBoxes() const { return m_listBoxes; }
    void AddListBox(CFontListBox* listBox);
    void RemoveListBox(CFontListBox* listBox);

private:
    Kind m_kind;
    QString m_name;
    QHash<QString, CFontItem*> m_faceSet;
    QList<CFontItem*> m_faceArray;
    QList<CFontListBox*> m_listBoxes;
};

template <class Lookup>
void CRecentFontList::Relink(Lookup lookup)
{
    const QList<QString> names = m_faceSet.keys();
    m_faceSet.clear();
    m_faceArray.clear();
    for (const QString& name : names) {
        if (CFontItem* item = lookup(name))
            AddFace(item);
    }
}
