#pragma once

// Plain implementations of what a build job talks to: the settings sheet,
// the main window's file list, the window side of the job, the power
// service, and a composer wrapper that injects faults. Each records what
// it was asked in one event log, so tests can check order.

#include "controls/dialogs/CMessageBox.h"
#include "engine/base/IBuildProgress.h"
#include "engine/base/IJobPrompts.h"
#include "engine/compose/CBuildComposer.h"
#include "engine/job/CCreatingDestinationPDFFileDlg.h"
#include "engine/job/IBuildFileList.h"
#include "engine/job/IBuildView.h"
#include "engine/settings/PDFSettingsSnapshot.h"
#include "pdflib/PdfLib.h"
#include "platform/IPowerService.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

class EventLog
{
public:
    void add(const QString& event)
    {
        std::lock_guard lock(m_mutex);
        m_events.append(event);
    }
    QStringList events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    int count(const QString& event) const { return static_cast<int>(events().count(event)); }

private:
    mutable std::mutex m_mutex;
    QStringList m_events;
};

class FakeSheet : public IPDFSettingsSheet
{
public:
    PDFSettingsSnapshot snapshot;
    std::shared_ptr<IStoredPasswordOpener> opener;
    PDFSettingsSnapshot GetCommittedSettings() const override { return snapshot; }
    std::shared_ptr<IStoredPasswordOpener> GetStoredPasswordOpener() const override { return opener; }
};

inline DragDropFileItem itemFor(const QString& path)
{
    DragDropFileItem item;
    item.FullPath = path;
    item.FileName = QFileInfo(path).fileName();
    item.Size = static_cast<quint64>(qMax<qint64>(QFileInfo(path).size(), 0));
    return item;
}

class FakeFileList : public IBuildFileList
{
public:
    QList<DragDropFileItem> items;
    std::vector<int> selected;
    QString filter = QStringLiteral(".jpg .jpeg .jp2 .jpf .tif .tiff .bmp .png .gif .pdf ");
    QString folder;
    // The main window's list the sources come from.
    int activeList = ActiveFileListExplorer;
    EventLog* log = nullptr;

    void add(const QString& path) { items.append(itemFor(path)); }
    int GetActiveFileList() const override { return activeList; }

    QString GetFileFilter() const override { return filter; }
    std::vector<int> GetAllItemIndexes() const override
    {
        std::vector<int> all;
        all.reserve(static_cast<size_t>(items.size()));
        for (int i = 0; i < items.size(); ++i)
            all.push_back(i);
        return all;
    }
    std::vector<int> GetSelectedItemIndexes() const override { return selected; }
    std::vector<int> GetShellInvokeItemIndexes() const override { return GetAllItemIndexes(); }
    DragDropFileItem GetBuildItem(int position) const override { return items.at(position); }
    QString GetCurrentFolder() const override { return folder; }
    void Refresh() override
    {
        if (log)
            log->add(QStringLiteral("refresh"));
    }
};

// The window side, recording; questions and messages go to the message-box
// wrapper, so ScriptedPrompts answers them.
class FakeView : public IBuildProgress, public IJobPrompts, public IBuildView
{
public:
    explicit FakeView(EventLog& log)
        : m_log(log)
    {
    }

    void SetFileRange(int maximum) override { m_log.add(QStringLiteral("range:%1").arg(maximum)); }
    void ShowFiles(const ProgressLine& line) override
    {
        m_log.add(QStringLiteral("files:%1 %2 %3").arg(line.position).arg(line.count, line.percent));
    }
    void SetPageRange(int) override { }
    void ShowPages(const ProgressLine& line) override
    {
        m_log.add(QStringLiteral("pages:%1 %2").arg(line.count, line.percent));
        if (onPages)
            onPages(line);
    }
    // Run on the worker with each line of the pages group.
    std::function<void(const ProgressLine&)> onPages;
    void SetTrayTip(const QString& tip) override { m_log.add(QStringLiteral("tip:") + tip); }
    MessageReply Ask(const MessageRequest& request) override
    {
        m_log.add(QStringLiteral("message:") + request.text);
        return CMessageBox::Show(nullptr, request);
    }
    void RefreshFileList() override { m_log.add(QStringLiteral("refresh")); }
    bool OpenFile(const QString& path) override
    {
        m_log.add(QStringLiteral("open:") + path);
        return opens;
    }
    // What OpenFile answers: whether the desktop started a viewer.
    bool opens = true;
    void RestoreWindows(bool listMode) override
    {
        m_log.add(listMode ? QStringLiteral("restore:list") : QStringLiteral("restore"));
    }
    void ShowMainWindowIfHidden() override { m_log.add(QStringLiteral("main")); }
    void Finish() override { m_log.add(QStringLiteral("finish")); }

private:
    EventLog& m_log;
};

class FakePower : public IPowerService
{
public:
    explicit FakePower(EventLog* log = nullptr)
        : m_log(log)
    {
    }
    bool PowerOff(QString* = nullptr) override
    {
        ++calls;
        if (m_log)
            m_log->add(QStringLiteral("poweroff"));
        return true;
    }
    std::atomic<int> calls{0};

private:
    EventLog* m_log;
};

// The real composition, with a hook run before each source is placed (it
// may throw a library error, cancel, pause or wait) and a count of the
// sources placed.
class HookedComposer : public CBuildComposer
{
public:
    std::function<void(const BuildSource&, IBuildHost&)> beforeSource;
    // Before a document is begun at `destination` (its name chosen), and
    // before it is finished (written and put in place).
    std::function<void(const QString& destination)> beforeOpen;
    std::function<void()> beforeFinish;
    std::atomic<int> placed{0};

    OpenResult OpenDocument(const QString& destination, PDFBuildSettings& settings, IBuildHost& job) override
    {
        if (beforeOpen)
            beforeOpen(destination);
        return CBuildComposer::OpenDocument(destination, settings, job);
    }
    void FinishDocument(int convertedCount, int sourceResult, int buildMode) override
    {
        if (beforeFinish && HasDocument())
            beforeFinish();
        CBuildComposer::FinishDocument(convertedCount, sourceResult, buildMode);
    }

    bool PlaceSource(const BuildSource& source, PDFBuildSettings& settings, IBuildHost& job) override
    {
        if (beforeSource)
            beforeSource(source, job);
        const bool result = CBuildComposer::PlaceSource(source, settings, job);
        if (result)
            ++placed;
        return result;
    }
};
