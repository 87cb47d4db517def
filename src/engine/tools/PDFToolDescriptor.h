#pragma once

#include "engine/base/ToolJobOptions.h"
#include "engine/compose/CPageList.h"
#include "engine/sources/CSourcePdfOpener.h"
#include "engine/tools/ToolJobState.h"

#include <QLatin1String>
#include <QString>

struct DragDropFileItem;
struct PDFBuildSettings;

// One PDF tool as its page, its options dialog, its source list, its
// progress dialog and its job know it: the texts each shows, exactly as
// shown, and what the job does differently. The four tools' descriptors are
// the only place that tells the tools apart by their kind; everything else
// reads the descriptor of the tool it serves.
struct PDFToolDescriptor {
    PDFToolKind Kind;

    // The page's tab, its progress dialog and its free-space message ("PDF Merger").
    QLatin1String PageCaption;
    // The caption of the page's other checks and of the closing message ("PDF File Merger").
    QLatin1String JobCaption;
    // What the job does, as the start of a closing message's sentence.
    QLatin1String Activity;
    // The closing message of a job that wrote every destination.
    QLatin1String Success;
    // The page's start buttons.
    QLatin1String StartAll;
    QLatin1String StartSelected;
    // The options dialog's title, and what its password choices end with.
    QLatin1String OptionsCaption;
    QLatin1String SecuredActivity;
    // The object name of the tool's source list.
    QLatin1String ListName;

    // The tool's codes of its progress dialog's job state.
    ToolJobStateCodes Codes;

    // The merger's shape: all sources into one destination the page names,
    // from two sources or more. The other tools write destinations per
    // source, named by the page's naming mode.
    bool MergesSources = false;
    // The extractor and the remover take the pages from their options.
    bool ChoosesPages = false;
    // The remover's page choices name the pages that go, the extractor's
    // those that stay: their texts and presets differ.
    bool RemovesPages = false;
    // The remover's long start texts stand one above the other.
    bool StacksStartButtons = false;
    // The page gives its list the focus when it becomes the current tab.
    bool FocusesListWhenShown = false;

    // When a typed owner password is asked again.
    CSourcePdfOpener::RetryRule PasswordRetry = CSourcePdfOpener::RetryRule::WhenRemembered;
    // The job's settings: the tool's defaults, then the stored settings and its options.
    void (*LoadSettings)(PDFBuildSettings& settings, const ToolJobOptions& options) = nullptr;
    // The settings that depend on a source's page count, once it is open (null: none).
    void (*LoadSourceRange)(PDFBuildSettings& settings, const ToolJobOptions& options, int pageCount) = nullptr;
    // The source's pages that go into a destination.
    CPageList::Pages (*BuildPageList)(PDFBuildSettings& settings, int pageCount) = nullptr;
    // How many of those pages a part holds when the tool cuts into parts (null: one).
    int (*PagesPerPart)(const ToolJobOptions& options, int pageCount) = nullptr;
    // A source reduced to one destination (null: the tool never does).
    QString (*DestinationName)(const ToolJobOptions& options, const DragDropFileItem& item) = nullptr;
    // A source cut into parts, `part` from 1 (null: the tool never does).
    QString (*PartDestinationName)(const ToolJobOptions& options, const DragDropFileItem& item, int part) = nullptr;

    // Each source goes into parts rather than one destination: the splitter
    // always, the extractor when its settings say one page a file.
    bool CutsIntoParts(const PDFBuildSettings& settings) const;
    // The user chooses between one destination and parts per source (the
    // extractor's "PDF Page Extracting Mode").
    bool ChoosesOneFileOrParts() const { return DestinationName && PartDestinationName; }

    static const PDFToolDescriptor& For(PDFToolKind tool);
};
