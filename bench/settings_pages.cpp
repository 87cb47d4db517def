// How long the settings sheet takes to show the pages that hold font
// combos: the header-and-footer page (two) and the watermarks page (one),
// each in a new run of the sheet, as a user opens them. Beside them, the
// peer the combos used to pay for every fill: one read of the installed
// faces through fontconfig. Rounds are interleaved; the first open in the
// process is reported on its own, later ones as a median.
//
//   settings_pages [rounds]    (offscreen unless QT_QPA_PLATFORM says otherwise)

#include "controls/fonts/CFontListManager_p.h"
#include "settings/CPDFSettingsPropertySheet.h"
#include "settings/CPDFSettingsSheetDialog.h"
#include "settings/CPDFSettingsTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from asking for the page until its window is shown and painted.
double openPage(CPDFSettingsPropertySheet& sheet, PDFSettingsPage page)
{
    const auto dialog = sheet.CreateSheetDialog(nullptr);
    dialog->show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    dialog->SetActivePage(int(page));
    dialog->repaint();
    QApplication::processEvents();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    dialog->reject();
    return ms;
}

double readFaces()
{
    QElapsedTimer timer;
    timer.start();
    const int count = int(FontFaces::enumerate(true, QString()).size());
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    return count > 0 ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The sheet reads and writes a profile: never the user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 7;

    CPDFSettingsPropertySheet sheet;
    sheet.LoadPDFSettings();
    std::vector<double> header;
    std::vector<double> watermarks;
    std::vector<double> faces;
    for (int round = 0; round < rounds; ++round) {
        header.push_back(openPage(sheet, PDFSettingsPage::HeaderFooter));
        watermarks.push_back(openPage(sheet, PDFSettingsPage::Watermarks));
        faces.push_back(readFaces());
    }
    std::printf("%-34s %12s %16s\n", "ms", "first open", "median of later");
    auto row = [](const char* name, const std::vector<double>& v) {
        std::printf("%-34s %12.1f %16.1f\n", name, v.front(), median(std::vector<double>(v.begin() + 1, v.end())));
    };
    row("header and footer page", header);
    row("watermarks page", watermarks);
    row("peer: one fontconfig read of faces", faces);
    return 0;
}
