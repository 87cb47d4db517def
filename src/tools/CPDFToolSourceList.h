#pragma once

#include "engine/base/ToolJobOptions.h"
#include "filelists/CFileListView.h"
#include "tools/IToolSourceList.h"

// The source list of a PDF tool's page: the list design in the PDF tools'
// configuration (the ten PDF columns, PDF files only, drops of files and
// folders). Each tool's list is a kind of its own with its own class-wide
// sort state; its Build commands start its page's job.
class CPDFToolSourceList : public CFileListView, public IToolSourceList
{
    Q_OBJECT

public:
    CPDFToolSourceList(PDFToolKind tool, QWidget* parent);

    // The sort state each kind of list shares for the run.
    static FileListSortState& SortStateOf(PDFToolKind tool);

    // IToolSourceList
    QWidget* Widget() override { return this; }
    std::vector<DragDropFileItem> GetItems(bool allItems) const override;
    bool RunCommand(int id) override { return CFileListView::RunCommand(id); }
    void AnswerDrag(QDragMoveEvent* event) const override { CFileListView::AnswerDrag(event); }
    bool TakeDrop(QDropEvent* event) override { return CFileListView::TakeDrop(event); }
    void SetStartJobHandler(std::function<void(int allSources)> start) override { m_start = std::move(start); }

private:
    std::function<void(int)> m_start;
};

// The four kinds, as the pages hold them.
class CDragDropFileListViewForPDFMerger : public CPDFToolSourceList
{
public:
    explicit CDragDropFileListViewForPDFMerger(QWidget* parent)
        : CPDFToolSourceList(PDFToolKind::Merge, parent)
    {
    }
};

class CDragDropFileListViewForPDFSplitter : public CPDFToolSourceList
{
public:
    explicit CDragDropFileListViewForPDFSplitter(QWidget* parent)
        : CPDFToolSourceList(PDFToolKind::Split, parent)
    {
    }
};

class CDragDropFileListViewForPDFPageExtractor : public CPDFToolSourceList
{
public:
    explicit CDragDropFileListViewForPDFPageExtractor(QWidget* parent)
        : CPDFToolSourceList(PDFToolKind::Extract, parent)
    {
    }
};

class CDragDropFileListViewForPDFPageRemover : public CPDFToolSourceList
{
public:
    explicit CDragDropFileListViewForPDFPageRemover(QWidget* parent)
        : CPDFToolSourceList(PDFToolKind::Remove, parent)
    {
    }
};
