#pragma once

#include "engine/sources/DragDropFileItem.h"
#include "filelists/ListCommandIds.h"

#include <functional>
#include <memory>
#include <vector>

class QDragMoveEvent;
class QDropEvent;
class QWidget;

// What a tool page needs of its source list: the widget it sets into its
// "Source PDF File List" group, the chosen records in list order, and the
// list's own commands, which run only while their rules enable them.
class IToolSourceList
{
public:
    // The list commands the page's buttons send.
    enum Command {
        AddFiles = ListCmd::AddFiles,
        AddFolders = ListCmd::AddFolders,
        MoveUp = ListCmd::MoveUp,
        MoveDown = ListCmd::MoveDown,
        Remove = ListCmd::Remove,
        StartAll = ListCmd::BuildAll,
        StartSelected = ListCmd::BuildSelected,
    };

    virtual ~IToolSourceList() = default;

    virtual QWidget* Widget() = 0;
    // The records of every row, or of the selected rows, in row order.
    virtual std::vector<DragDropFileItem> GetItems(bool allItems) const = 0;
    // False when the command's rule disabled it.
    virtual bool RunCommand(int id) = 0;
    // Drops anywhere on the page go to the list: answering a drag over the
    // page, and taking a drop (false when the list does not take it).
    virtual void AnswerDrag(QDragMoveEvent* event) const = 0;
    virtual bool TakeDrop(QDropEvent* event) = 0;
    // The list's commands StartAll and StartSelected call `start` with 1 or 0.
    virtual void SetStartJobHandler(std::function<void(int allSources)> start) = 0;
};
