#pragma once

// What the main window and the tools window hand a job, made up by the
// benchmarks: a settings sheet, a file list, a tool page and a power
// service that never powers off; and the small PDF files they run on.

#include "engine/job/IBuildFileList.h"
#include "engine/job/IPDFSettingsSheet.h"
#include "engine/sources/DragDropFileItem.h"
#include "engine/tools/IPDFToolPage.h"
#include "platform/IPowerService.h"

#include <QList>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// The committed settings a job reads: `snapshot` as the benchmark set it.
class BenchSheet : public IPDFSettingsSheet
{
public:
    PDFSettingsSnapshot snapshot;
    PDFSettingsSnapshot GetCommittedSettings() const override { return snapshot; }
};

// The main window's list: every item of `items`, in order, chosen.
class BenchFileList : public IBuildFileList
{
public:
    QList<DragDropFileItem> items;
    QString folder;
    QString filter = QStringLiteral(".jpg .jpeg .jp2 .jpf .tif .tiff .bmp .png .gif .pdf ");

    QString GetFileFilter() const override { return filter; }
    std::vector<int> GetAllItemIndexes() const override;
    std::vector<int> GetSelectedItemIndexes() const override { return {}; }
    std::vector<int> GetShellInvokeItemIndexes() const override { return GetAllItemIndexes(); }
    DragDropFileItem GetBuildItem(int position) const override { return items.at(position); }
    QString GetCurrentFolder() const override { return folder; }
    void Refresh() override { }
};

class NoPower : public IPowerService
{
public:
    bool PowerOff(QString* = nullptr) override { return false; }
};

// A tool page whose rows are `items`.
class BenchPage : public IPDFToolPage
{
public:
    PDFToolKind kind = PDFToolKind::Merge;
    ToolJobOptions options;
    std::vector<DragDropFileItem> items;

    PDFToolKind GetToolKind() const override { return kind; }
    std::vector<DragDropFileItem> GetSourceItems(bool) const override { return items; }
    ToolJobOptions GetToolJobOptions() const override { return options; }
};

// The record of an existing file, as a list holds it (its size read now).
DragDropFileItem itemOf(const std::filesystem::path& file);

// A tool page of `sources` writing to `destination` (a merge's file, a
// split's folder); a split writes one page a part.
BenchPage benchPage(PDFToolKind kind, const std::string& destination, const std::vector<std::string>& sources);

// A PDF file of `pages` A4 pages of running text, `lines` lines a page in
// Helvetica, each naming `seed`, its page and line, so that pages carry
// content streams and a font as documents do. False, with the PDF layer's
// message on standard error, when it cannot be written.
bool writeTextPdf(const std::filesystem::path& path, int pages, int seed, int lines = 60);

} // namespace bench
