#pragma once

#include "platform/CBoundedPathQuery.h"
#include "platform/CPathLookReplies.h"

#include <QWidget>

#include <optional>

class CHistoryCombo;
class QLabel;

// The address bar: the label "Address" and a combo whose list is the history
// of folders shown, kept in the profile ("Address Bar", "MRU List"). Enter
// (or the main window's Go) tests the typed text through the door while the
// window goes on answering: a path that does not exist asks Retry or
// Cancel; "Computer" in any case shows the volumes.
class CAddressBar : public QWidget
{
    Q_OBJECT
public:
    explicit CAddressBar(QWidget* parent = nullptr);
    ~CAddressBar() override;

    CHistoryCombo* GetHistoryCombo() const { return m_combo; }

    void LoadHistory();
    // Keeps the entries whose folders still exist, and Computer.
    void SaveExistingHistory();

    // The folder shown: an existing path (as the caller found it:
    // `exists`, one that does not answer counts) or Computer goes to the
    // top of the history; any other text is only written into the field.
    void ShowLocation(const QString& text, bool exists);

    // A note at the right end of the field on the shown folder
    // ("Loading…", "Not responding"); none for an empty text. It is as wide
    // as the widest of `notes`, so the path's room does not change between
    // them.
    void ReserveProgressSpace(const QStringList& notes);
    void ShowProgress(const QString& note);
    QString ProgressNote() const;

    // Looks at the field's text and returns at once; once the door has
    // answered, asks for it to be shown, or says it is not accessible. The
    // text stays as typed meanwhile. A later Go replaces this one.
    void Go();
    bool IsLooking() const { return m_looking; }
    // The browser went elsewhere: the look's answer is not acted on.
    void DropLook();

signals:
    // An existing folder's path, or an empty text for Computer; with what
    // the bar found the path to be, when it asked.
    void navigateRequested(const QString& path, std::optional<CBoundedPathQuery::Kind> known);
    // Files were dropped on the address: show the first one's place
    // (CFileDragDrop::NavigationTarget), once looked at.
    void dropNavigateRequested(const QString& dropped);
    void tabPressed();
    // A Go's look began, or it ended (answered, dropped, or cancelled).
    void lookingChanged(bool looking);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter, keypad Enter and Tab, wherever the field's keys arrive.
    bool handleKey(QObject* watched, int key);
    // Puts the note at the right end of the field and keeps the text from under it.
    void placeProgress();
    // The look of Go number `look` at `text` (the field's text, read back).
    void lookAt(const QString& text, quint64 look);
    void answered(const QString& text, CBoundedPathQuery::Kind kind, quint64 look);
    // Ends the look; false when a later Go or the browser replaced it.
    bool endLook(quint64 look);

    QLabel* m_label;
    CHistoryCombo* m_combo;
    QLabel* m_progress;
    quint64 m_looks = 0; // the number of the latest Go
    bool m_looking = false; // whether it waits for the door
    CPathLookReplies m_replies{this}; // last: cut off before the rest goes
};
