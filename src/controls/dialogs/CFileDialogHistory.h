#pragma once

#include <QString>
#include <QStringList>

// The folders a file dialog has shown, for Back and Forward: going to a
// folder drops what lay ahead, as in every browser.
class CFileDialogHistory
{
public:
    // Shows `folder` as a new step; the same folder again adds none.
    void Visit(const QString& folder);
    // `folder` in place of the step shown (a first step when there is
    // none): where the dialog went instead of a folder it could not show.
    void ReplaceCurrent(const QString& folder);
    QString Current() const { return m_folders.value(m_at); }
    bool CanGoBack() const { return m_at > 0; }
    bool CanGoForward() const { return m_at + 1 < m_folders.size(); }
    // The folder a step back (or ahead) would show; empty when none.
    QString Behind() const { return CanGoBack() ? m_folders.at(m_at - 1) : QString(); }
    QString Ahead() const { return CanGoForward() ? m_folders.at(m_at + 1) : QString(); }
    void GoBack();
    void GoForward();

    // The name of the entry of `to` on the way down to `from`, which is to
    // be selected when the dialog goes from `from` up to `to` (Parent,
    // Back); empty when `from` does not lie below `to`.
    static QString EntryTowards(const QString& from, const QString& to);

private:
    QStringList m_folders;
    qsizetype m_at = -1;
};
