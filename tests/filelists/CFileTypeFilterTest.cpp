/*
 * Checks which names CFileTypeFilter lets through and which extensions it reports, without
 * touching the disk. Items come from the file helper, and tables of cases drive the key and
 * visibility tests. The later tests follow one filter through a series of setting changes, so the
 * order of their calls matters.
 */
#include "filelists/CFileTypeFilter.h"

#include "platform/ShellNamespace.h"

#include <gtest/gtest.h>

namespace {

// Sets just the name and attributes; the other fields keep their defaults.
DragDropFileItem file(const char* name, quint32 attributes = 0)
{
    DragDropFileItem item;
    item.FileName = QString::fromUtf8(name);
    item.Attributes = attributes;
    return item;
}

TEST(CFileTypeFilter, ExtensionKeys)
{
    // A key runs from the last dot to the end, keeps its case and gains a closing space. With that
    // space ".jp " is not part of ".jpg ", though ".jp" would be. No dot gives an empty key.
    const std::pair<const char*, const char*> cases[] = {
        {"scan.JPG", ".JPG "}, {"a.b.pdf", ".pdf "}, {"README", ""}, {"ends.", ". "}, {".hidden", ".hidden "}};
    for (const auto& [name, key] : cases)
        EXPECT_EQ(CFileTypeFilter::MakeExtensionKey(QString::fromUtf8(name)), QString::fromUtf8(key)) << name;
    EXPECT_TRUE(CFileTypeFilter::IsPdfName(QStringLiteral("report.Pdf")));
    EXPECT_FALSE(CFileTypeFilter::IsPdfName(QStringLiteral("report.pd")));
    EXPECT_FALSE(CFileTypeFilter::IsPdfName(QStringLiteral("pdf")));
}

struct FilterCase {
    const char* what;
    bool showAll;
    std::vector<CFileTypeFilter::Type> types;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

TEST(CFileTypeFilter, WhatEachSettingShows)
{
    using T = CFileTypeFilter;
    // Show-all outranks ticked types, and ticking nothing also shows everything. One type can
    // cover several extensions, compared whole and without regard to case, so "f.jpgx" fails under
    // JPG.
    const FilterCase cases[] = {
        {"show all", true, {T::PDF}, {"a.jpg", "b", "c.pdf"}, {}},
        {"no type ticked", false, {}, {"a.jpg", "b", "c.xyz"}, {}},
        {"jpg alone", false, {T::JPG}, {"a.JPEG", "b.jpg", "c.Jpg"}, {"d", "e.jp", "f.jpgx", "g.pdf"}},
        {"pdf alone", false, {T::PDF}, {"report.Pdf"}, {"scan.JPG", "noext", "ends."}},
        {"tif and gif", false, {T::TIF, T::GIF}, {"a.tiff", "b.TIF", "c.gif"}, {"d.png", "e.jp2"}},
        {"jpeg 2000", false, {T::JP2}, {"a.jp2", "b.JPF"}, {"c.jpg"}},
    };
    for (const FilterCase& c : cases) {
        // A fresh filter per case keeps the types ticked for one case out of the next.
        CFileTypeFilter filter;
        filter.SetShowAll(c.showAll);
        for (auto type : c.types)
            filter.SetShowsType(type, true);
        for (const char* name : c.shown)
            EXPECT_TRUE(filter.Passes(file(name))) << c.what << ": " << name;
        for (const char* name : c.hidden)
            EXPECT_FALSE(filter.Passes(file(name))) << c.what << ": " << name;
        // Folders, ".." included, always stay.
        EXPECT_TRUE(filter.Passes(file("..", ShellAttributes::kFolder))) << c.what;
        EXPECT_TRUE(filter.Passes(file("noext-folder", ShellAttributes::kFolder))) << c.what;
    }
}

TEST(CFileTypeFilter, ExtensionsABuildAccepts)
{
    CFileTypeFilter filter;
    EXPECT_EQ(filter.Extensions(), ".jpg .jpeg .jp2 .jpf .tif .tiff .bmp .png .gif .pdf ");
    filter.SetShowAll(false);
    EXPECT_EQ(filter.Extensions(), CFileTypeFilter::AllTypes());
    filter.SetShowsType(CFileTypeFilter::PDF, true);
    filter.SetShowsType(CFileTypeFilter::JPG, true);
    // PDF was ticked first but comes last: the order is fixed, not that of ticking.
    EXPECT_EQ(filter.Extensions(), ".jpg .jpeg .pdf ");
}

TEST(CFileTypeFilter, PdfOnlyAndBack)
{
    CFileTypeFilter filter;
    filter.SetShowsType(CFileTypeFilter::PNG, true);
    // Overrides the PNG tick made just before, so "a.png" is now hidden.
    filter.SetPdfOnly(true);
    EXPECT_FALSE(filter.ShowAll());
    EXPECT_FALSE(filter.Passes(file("a.png")));
    EXPECT_TRUE(filter.Passes(file("a.pdf")));
    // Leaving PDF-only turns show-all on and unticks PDF; "a.png" then passes through show-all,
    // whatever became of its own tick.
    filter.SetPdfOnly(false);
    EXPECT_TRUE(filter.ShowAll());
    EXPECT_FALSE(filter.ShowsType(CFileTypeFilter::PDF));
    EXPECT_TRUE(filter.Passes(file("a.png")));
}

} // namespace
