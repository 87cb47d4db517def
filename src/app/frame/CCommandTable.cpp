/*
 * Maps command ids to handlers and rules, and keeps the bound actions in step with them. A
 * triggered action leads to Run(), which checks IsEnabled(), calls the handler, emits CommandRan
 * and refreshes the tracked actions. Rules are asked afresh each time and their results are not
 * stored, so a change made outside Run() shows only at the next refresh.
 */
#include "app/frame/CCommandTable.h"

#include <QAction>
#include <QMenu>

CCommandTable::CCommandTable(QObject* parent)
    : QObject(parent)
{
}

void CCommandTable::Add(int id, Handler handler, Rule enabled, Rule checked)
{
    m_entries.insert(id, Entry{std::move(handler), std::move(enabled), std::move(checked)});
}

void CCommandTable::AddRange(int first, int last, const std::function<void(int)>& handler, const Rule& enabled)
{
    for (int id = first; id <= last; ++id)
        Add(
            id, [handler, id] { handler(id); }, enabled);
}

bool CCommandTable::Contains(int id) const
{
    return m_entries.contains(id);
}

const CCommandTable::Entry* CCommandTable::Find(int id) const
{
    // The pointer leads into the hash itself, so it must not be kept across an Add().
    const auto it = m_entries.constFind(id);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

void CCommandTable::SetBusyRule(Rule busy, QList<int> allowed)
{
    m_busy = std::move(busy);
    m_allowedWhileBusy = std::move(allowed);
}

bool CCommandTable::IsEnabled(int id) const
{
    const Entry* entry = Find(id);
    // The busy rule comes before the command's own rule and can only forbid: a command on the
    // allowed list must still pass its own rule below.
    if (entry && m_busy && !m_allowedWhileBusy.contains(id) && m_busy())
        return false;
    return entry && (!entry->enabled || entry->enabled());
}

bool CCommandTable::IsCheckable(int id) const
{
    const Entry* entry = Find(id);
    return entry && entry->checked;
}

bool CCommandTable::IsChecked(int id) const
{
    const Entry* entry = Find(id);
    return entry && entry->checked && entry->checked();
}

bool CCommandTable::Run(int id)
{
    if (!IsEnabled(id))
        return false;
    // Copied: a handler may replace its own entry.
    const Handler handler = Find(id)->handler;
    if (handler)
        handler();
    // Emitted before the refresh, so that what a directly connected slot changes is already seen
    // by RefreshAll().
    emit CommandRan(id);
    RefreshAll();
    return true;
}

QAction* CCommandTable::MakeAction(int id, const QString& text, QObject* parent)
{
    auto* action = new QAction(text, parent);
    Bind(action, id);
    return action;
}

void CCommandTable::Bind(QAction* action, int id)
{
    action->setData(id);
    connect(action, &QAction::triggered, this, [this, id] { Run(id); });
    Track(action, id);
}

void CCommandTable::Track(QAction* action, int id)
{
    m_bound.append({action, id});
    RefreshAction(action, id);
}

void CCommandTable::RefreshAction(QAction* action, int id) const
{
    if (!Contains(id))
        return;
    action->setEnabled(IsEnabled(id));
    if (IsCheckable(id)) {
        action->setCheckable(true);
        // setChecked() does not emit triggered, so a refresh cannot run the command.
        action->setChecked(IsChecked(id));
    }
}

void CCommandTable::RefreshMenu(QMenu* menu) const
{
    for (QAction* action : menu->actions()) {
        if (QMenu* popup = action->menu())
            RefreshMenu(popup);
        else if (!action->isSeparator() && action->data().isValid())
            RefreshAction(action, action->data().toInt());
    }
}

void CCommandTable::WatchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { RefreshMenu(menu); });
    RefreshMenu(menu);
}

void CCommandTable::RefreshAll() const
{
    for (const auto& [action, id] : m_bound) {
        // An action deleted elsewhere leaves a null pointer in the list, which is skipped.
        if (action)
            RefreshAction(action, id);
    }
}
