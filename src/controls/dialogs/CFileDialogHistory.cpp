/*
 * Keeps the visited folders in one list with m_at at the one shown; Back and Forward move m_at and
 * leave the list alone. m_at is -1 until the first visit and a valid position afterwards.
 */
#include "controls/dialogs/CFileDialogHistory.h"

void CFileDialogHistory::Visit(const QString& folder)
{
    if (folder == Current())
        return;
    // Drops the steps ahead: with a, b, c and a shown, visiting d leaves a, d. Before the first
    // visit m_at is -1 and the size becomes 0.
    m_folders.resize(m_at + 1);
    m_folders << folder;
    ++m_at;
}

void CFileDialogHistory::ReplaceCurrent(const QString& folder)
{
    if (m_at < 0)
        Visit(folder);
    else
        m_folders[m_at] = folder;
}

void CFileDialogHistory::GoBack()
{
    if (CanGoBack())
        --m_at;
}

void CFileDialogHistory::GoForward()
{
    if (CanGoForward())
        ++m_at;
}

QString CFileDialogHistory::EntryTowards(const QString& from, const QString& to)
{
    // The closing slash keeps "/ab" from counting as below "/a". From "/a/b/c" up to "/a" the
    // entry is "b".
    const QString prefix = to.endsWith(u'/') ? to : to + u'/';
    if (to.isEmpty() || !from.startsWith(prefix) || from.size() == prefix.size())
        return {};
    return from.mid(prefix.size()).section(u'/', 0, 0);
}
