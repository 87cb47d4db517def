#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QMenu;

// The main window's commands: one entry per command identifier with its
// handler, its enabling rule and, for a command that shows a tick, its
// tick rule. Menu items and toolbar buttons bind to an identifier; a menu
// refreshes its items' states each time it opens, and a command given
// without a control (a shortcut, another window, the program itself) runs
// only while its enabling rule holds.
class CCommandTable : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void()>;
    using Rule = std::function<bool()>;

    explicit CCommandTable(QObject* parent = nullptr);

    // Adds or replaces a command. No enabling rule: always enabled; no
    // tick rule: the command shows no tick.
    void Add(int id, Handler handler, Rule enabled = {}, Rule checked = {});
    // Gives a range of identifiers one handler that receives the id.
    void AddRange(int first, int last, const std::function<void(int)>& handler, const Rule& enabled = {});
    bool Contains(int id) const;
    // While `busy` holds, only the commands in `allowed` are enabled (a job
    // runs: its window keeps the others from running).
    void SetBusyRule(Rule busy, QList<int> allowed);

    // Runs the command when its rule holds; false when it did not run
    // (unknown or disabled).
    bool Run(int id);
    bool IsEnabled(int id) const;
    // Whether the command has a tick rule, and its state.
    bool IsCheckable(int id) const;
    bool IsChecked(int id) const;

    // A menu or toolbar action for the command: triggering it runs the
    // command; its data() holds the identifier.
    QAction* MakeAction(int id, const QString& text, QObject* parent);
    void Bind(QAction* action, int id);
    // Keeps an action that runs the command by other means (a toolbar
    // button) in step with the command's state.
    void Track(QAction* action, int id);
    // Refreshes every action of the menu (and its popups) now, and from
    // now on each time the menu opens.
    void WatchMenu(QMenu* menu);
    void RefreshMenu(QMenu* menu) const;
    // Refreshes every bound action (the toolbar buttons after a command).
    void RefreshAll() const;
    void RefreshAction(QAction* action, int id) const;

signals:
    void CommandRan(int id);

private:
    struct Entry {
        Handler handler;
        Rule enabled;
        Rule checked;
    };
    const Entry* Find(int id) const;

    QHash<int, Entry> m_entries;
    Rule m_busy;
    QList<int> m_allowedWhileBusy;
    QList<QPair<QPointer<QAction>, int>> m_bound;
};
