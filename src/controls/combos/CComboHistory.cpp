/*
 * Fills a combo box from the numbered values of a profile section and writes its items back there.
 * The combo's items are the only copy of the entries, so every operation works on them directly.
 * LoadHistory remembers the section, prefix and current-value name that saving and erasing use
 * later; until it has run, those leave the profile alone. For completion, eventFilter notes which
 * key was pressed and onTextEdited then decides whether to complete the typed text.
 */
#include "controls/combos/CComboHistory.h"

#include "platform/CProfileStore.h"

#include <QComboBox>
#include <QDataStream>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// Upper bound for the scan in deleteValuesFrom, which otherwise ends at the first empty value.
constexpr int kLastValueNumber = 999;

QString trimmedOfBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

CComboHistory::CComboHistory(QComboBox* combo, Qt::CaseSensitivity caseSensitivity)
    : QObject(combo)
    , m_combo(combo)
    , m_case(caseSensitivity)
{
}

CComboHistory::~CComboHistory() = default;

// Searches in a circle from the item behind `after`, looking at `after` itself last: with 4 items,
// `after` = 0 gives the order 1, 2, 3, 0, and the default -1 gives 0, 1, 2, 3. An empty combo
// skips the loop, so the modulo never divides by 0.
int CComboHistory::findExact(const QString& text, int after) const
{
    const int n = m_combo->count();
    for (int step = 1; step <= n; ++step) {
        const int i = (after + step) % n;
        if (m_combo->itemText(i).compare(text, m_case) == 0)
            return i;
    }
    return -1;
}

int CComboHistory::AddString(const QString& text)
{
    const QString entry = trimmedOfBlanks(text);
    if (entry.isEmpty())
        return -1;
    m_combo->insertItem(0, entry);
    // The new entry is already at index 0 and is looked at last, so a result of 0 means that there
    // is no older equal entry.
    const int older = findExact(entry, 0);
    if (older > 0)
        m_combo->removeItem(older);
    // Index m_maximum is the first one past the limit: with a limit of 20 and 21 items, item 20,
    // the oldest, goes.
    while (m_combo->count() > m_maximum)
        m_combo->removeItem(m_maximum);
    m_combo->setCurrentIndex(0);
    return 0;
}

void CComboHistory::AddWindowText(bool onlyWhenNotEmpty)
{
    const QString text = m_combo->currentText();
    if (onlyWhenNotEmpty && text.isEmpty())
        return;
    AddString(text);
}

QString CComboHistory::currentValueName() const
{
    if (!m_currentItemName.isEmpty())
        return m_currentItemName;
    return m_prefix.isEmpty() ? QStringLiteral("Last") : m_prefix;
}

void CComboHistory::restoreCurrentText(const QString& text)
{
    // A match shows the item's own spelling: without regard to case, "ABC" selects an item "abc"
    // and the field reads "abc". Text without a match goes into the edit field only and adds no
    // item.
    const int found = findExact(text);
    if (found >= 0) {
        m_combo->setCurrentIndex(found);
        return;
    }
    m_combo->setCurrentIndex(-1);
    if (m_combo->isEditable())
        m_combo->setEditText(text);
}

QString CComboHistory::LoadHistory(const QString& section, const QString& prefix, bool restoreCurrent,
                                   const QString& currentItemName)
{
    // Only a null prefix is refused. An empty one that is not null gives the value names "0", "1"
    // and so on, with the current text under "Last".
    if (section.isEmpty() || prefix.isNull())
        return {};
    m_combo->clear();
    m_section = section;
    m_prefix = prefix;
    m_currentItemName = currentItemName;
    m_restoreCurrent = restoreCurrent;
    CProfileStore& profile = CProfileStore::Current();
    QString value;
    for (int n = 0; n < m_maximum; ++n) {
        const QString name = prefix + QString::number(n);
        value = profile.GetProfileString(section, name);
        // The first empty value ends the list, which is why writeValues numbers its values without
        // gaps.
        if (value.isEmpty())
            break;
        // What no field can show was never written here: it is dropped, so
        // that it is not carried into every later profile either.
        if (fitsTheField(value))
            m_combo->addItem(value);
        else
            profile.RemoveEntry(section, name);
    }
    // Entries read are listed, not chosen.
    m_combo->setCurrentIndex(-1);
    // With restoring on, the result is the stored current text. With it off, the result is what
    // the loop read last, which is empty if the loop stopped at an empty value.
    if (m_restoreCurrent) {
        value = profile.GetProfileString(section, currentValueName());
        if (fitsTheField(value)) {
            if (!value.isEmpty())
                restoreCurrentText(value);
        } else {
            profile.RemoveEntry(section, currentValueName());
            value.clear();
        }
    }
    return value;
}

bool CComboHistory::fitsTheField(const QString& text) const
{
    // The smaller bound wins: a field that takes 100 characters gives 100, one that takes 32767
    // gives 4096. A combo that is not editable has no line edit and uses kMaxEntryLength alone.
    const QLineEdit* edit = m_combo->lineEdit();
    return text.size() <= std::min(kMaxEntryLength, edit ? edit->maxLength() : kMaxEntryLength);
}

void CComboHistory::deleteValuesFrom(int first)
{
    CProfileStore& profile = CProfileStore::Current();
    for (int n = first; n <= kLastValueNumber; ++n) {
        const QString name = m_prefix + QString::number(n);
        if (profile.GetProfileString(m_section, name).isEmpty())
            break;
        profile.RemoveEntry(m_section, name);
    }
}

QStringList CComboHistory::writeValues(const std::function<bool(const QString&)>& keep)
{
    CProfileStore& profile = CProfileStore::Current();
    profile.DeclareHistory(m_section, m_prefix, m_maximum + 1);
    const int k = std::min(m_combo->count(), m_maximum + 1);
    QStringList written;
    for (int n = 0; n < k; ++n) {
        const QString entry = m_combo->itemText(n);
        if (!keep(entry))
            continue;
        // Numbering by what was written closes the gaps of refused entries: if item 1 of 0, 1, 2
        // is refused, item 2 is stored as number 1.
        profile.WriteProfileString(m_section, m_prefix + QString::number(written.size()), entry);
        written.append(entry);
    }
    // Clears what a longer earlier list left behind: 3 entries written over 5 leave numbers 3 and
    // 4, which the next load would otherwise read as entries.
    deleteValuesFrom(int(written.size()));
    return written;
}

void CComboHistory::SaveHistory(bool addCurrentText)
{
    if (m_section.isEmpty())
        return;
    if (addCurrentText)
        AddWindowText(true);
    writeValues([](const QString&) { return true; });
    if (m_restoreCurrent)
        CProfileStore::Current().WriteProfileString(m_section, currentValueName(), m_combo->currentText());
}

void CComboHistory::SaveHistoryOfExistingPaths(const std::function<bool(const QString&)>& keep)
{
    if (m_section.isEmpty())
        return;
    // value(0) gives an empty string when no entry was kept, so the current text is then stored as
    // empty.
    const QStringList kept = writeValues(keep);
    if (m_restoreCurrent)
        CProfileStore::Current().WriteProfileString(m_section, currentValueName(), kept.value(0));
}

QString CComboHistory::FillFromList(const QStringList& texts, bool selectFirst)
{
    m_combo->clear();
    for (const QString& text : texts) {
        if (!text.isEmpty())
            m_combo->addItem(text);
    }
    // Qt selects the first item added to an empty combo by itself, so no selection has to be set
    // explicitly.
    m_combo->setCurrentIndex(selectFirst && m_combo->count() > 0 ? 0 : -1);
    return m_combo->currentText();
}

void CComboHistory::FillFromText(const QString& text, const QString& currentText, const QString& separators)
{
    m_combo->clear();
    // Each character of `separators` splits on its own. With "\r\n", the text "a\r\nb" is cut
    // twice, and the empty piece between the cuts is skipped.
    const QRegularExpression split(QStringLiteral("[%1]").arg(QRegularExpression::escape(separators)));
    for (const QString& piece : text.split(split, Qt::SkipEmptyParts))
        m_combo->addItem(piece);
    restoreCurrentText(currentText);
}

QString CComboHistory::JoinItems(QString& out, bool addCurrentText, const QString& separators)
{
    // Taken first because AddWindowText trims the text and selects the new entry, which changes
    // the edit field.
    const QString before = m_combo->currentText();
    if (addCurrentText)
        AddWindowText(true);
    QStringList entries;
    for (int i = 0; i < m_combo->count(); ++i)
        entries.append(m_combo->itemText(i));
    out = entries.join(separators);
    return before;
}

void CComboHistory::EraseHistory(bool deleteFromProfile)
{
    m_combo->clear();
    if (!deleteFromProfile || m_section.isEmpty())
        return;
    deleteValuesFrom(0);
    CProfileStore::Current().RemoveEntry(m_section, currentValueName());
}

void CComboHistory::SetItemLimit(int count)
{
    // A negative count becomes 0, which empties the list. Values in the profile stay until the
    // next save.
    m_maximum = std::max(0, count);
    while (m_combo->count() > m_maximum)
        m_combo->removeItem(m_maximum);
}

void CComboHistory::Serialize(QDataStream& stream, bool storing)
{
    if (storing) {
        AddWindowText(true);
        stream << quint16(m_combo->count());
        for (int i = 0; i < m_combo->count(); ++i)
            stream << m_combo->itemText(i);
        stream << m_combo->currentText();
        return;
    }
    m_combo->clear();
    quint16 count = 0;
    stream >> count;
    // The status check ends the loop after a failed read, so a short stream with a large count
    // does not add an item for each number up to it.
    for (quint16 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString entry;
        stream >> entry;
        m_combo->addItem(entry);
    }
    QString current;
    stream >> current;
    restoreCurrentText(current);
}

// ---- completion -----------------------------------------------------------

void CComboHistory::AttachEdit(QLineEdit* edit)
{
    if (!edit)
        return;
    // The history completes on its own terms and decides what is kept.
    if (m_combo->lineEdit() == edit)
        m_combo->setCompleter(nullptr);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    // The combo has the focus for its field and hands the keys on to it
    // directly: both are watched, or Delete and Backspace would not stop
    // the completion they are meant to take off.
    edit->installEventFilter(this);
    m_combo->installEventFilter(this);
    // A field attached again keeps one connection; a second would run onTextEdited twice for each
    // edit.
    connect(edit, &QLineEdit::textEdited, this, &CComboHistory::onTextEdited, Qt::UniqueConnection);
}

bool CComboHistory::eventFilter(QObject* watched, QEvent* event)
{
    if (m_autoComplete && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key press arrives before the textEdited it causes, so m_armed is current when
        // onTextEdited runs. Without it, Backspace over a completed tail would bring the tail
        // straight back. The event itself is passed on.
        m_armed = key != Qt::Key_Delete && key != Qt::Key_Backspace;
    }
    return QObject::eventFilter(watched, event);
}

void CComboHistory::onTextEdited(const QString& text)
{
    if (!m_autoComplete || !m_armed || text.isEmpty())
        return;
    QLineEdit* edit = m_combo->lineEdit();
    // Read before setCurrentIndex and setText, since both replace the text and move the cursor.
    const int cursor = edit->cursorPosition();
    for (int i = 0; i < m_combo->count(); ++i) {
        const QString entry = m_combo->itemText(i);
        if (!entry.startsWith(text, m_case))
            continue;
        m_combo->setCurrentIndex(i);
        // setText does not emit textEdited, so this does not call itself again. For "ab" typed and
        // an entry "abcde", the selection starts at 5 with length -3: "cde" is selected and the
        // cursor ends at 2, behind the typed part.
        edit->setText(entry);
        // The completed tail stays selected, so the next key replaces it;
        // typing inside the text keeps the cursor where it was.
        if (cursor < text.size())
            edit->setCursorPosition(cursor);
        else
            edit->setSelection(int(entry.size()), int(text.size()) - int(entry.size()));
        return;
    }
}
