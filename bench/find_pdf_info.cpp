// Finds the PDF files whose title holds a word in trees of 2,000, 20,000
// and 60,000 files (five levels, a link loop, PDF files with titles from a
// word list, some encrypted, some damaged, some named ".PDF"), with the
// document-information finder's page and progress dialog offscreen,
// against find + pdfinfo through xargs -P, the same one file at a time,
// and exiftool (the slow peers on the small tree only). Each runs as a
// child process, interleaved, the median of several runs reported with
// the load average. See README.md.

#include "BenchProcess.h"
#include "EventClock.h"
#include "GapWatch.h"

#include "controls/dialogs/CMessageBox.h"
#include "engine/tools/CDocInfoFinderSearch.h"
#include "filelists/CFileListModel.h"
#include "MiniPdf.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList.h"
#include "tools/CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults.h"
#include "tools/CPDFDocInfoFinderProgressDialog.h"
#include "tools/CPDFToolsPDFDocInfoFinderAdvancedPropertyPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

const char* const kWords[] = {"harbour", "lantern", "meadow", "quartz", "saffron", "tundra",
                              "velvet",  "willow",  "zephyr", "orchid", "granite", "falcon"};
const char* const kWord = "saffron";

// `files` files at five levels, a link from the deepest folder back to the
// top; 15 % of the first 20,000 are PDF files, the rest plain text.
void makeTree(const QString& root, int files)
{
    if (QFileInfo::exists(root + "/.done"))
        return;
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    const QString plain = root + "/../plain.pdf";
    for (int i = 0; i < files; ++i) {
        const QString folder = QStringLiteral("%1/l1-%2/l2-%3/l3-%4/l4-%5")
                                   .arg(root)
                                   .arg(i % 4)
                                   .arg(i / 4 % 4)
                                   .arg(i / 16 % 4)
                                   .arg(i / 64 % 5);
        QDir().mkpath(folder);
        const QString base = QStringLiteral("%1/f%2").arg(folder).arg(i, 6, 10, QLatin1Char('0'));
        const bool pdf = i % 20 < 3 && i < 20000; // the same PDF files in the larger trees
        if (!pdf) {
            QFile file(base + ".txt");
            file.open(QIODevice::WriteOnly);
            file.write("some text\n");
            continue;
        }
        const QString title = QStringLiteral("%1 %2 report %3")
                                  .arg(QLatin1String(kWords[i % 12]), QLatin1String(kWords[(i / 12) % 12]))
                                  .arg(i);
        const QString path = base + (i % 7 == 0 ? ".PDF" : ".pdf");
        if (i % 97 == 0) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("%PDF-1.4\n1 0 obj << /Title (saffron) >> endobj\ntrailer garbage");
        } else if (i % 89 == 0) {
            QFile file(plain);
            file.open(QIODevice::WriteOnly);
            file.write(MiniPdf::bytes({title, QStringLiteral("Ann"), {}, {}}));
            file.close();
            QProcess::execute("qpdf", {"--encrypt", "user", "owner", "256", "--", plain, path});
        } else {
            MiniPdf::write(path, {title, QStringLiteral("Ann"), {}, {}});
        }
    }
    QFile::link(root, root + "/l1-0/l2-0/l3-0/l4-0/loop");
    QFile(root + "/.done").open(QIODevice::WriteOnly);
}

// What one run of a peer found, and for ours the longest gap of the GUI
// timer and the longest event the GUI thread delivered.
struct Found {
    std::set<std::string> paths;
    double gapMs = 0;
    double eventMs = 0;
    double eventCpuMs = 0;
    std::string event;
};

// The page's Find on the tree, the closing message answered; writes the
// gap, the longest event and the found paths.
int runOurs(EventClock& app, const QString& root, const std::string& out)
{
    CMessageBox::SetResponderForTesting([](const MessageRequest&) { return MessageReply{MessageResult::Ok, false}; });
    CPDFToolsPDFDocInfoFinderAdvancedPropertyPage page;
    page.resize(760, 640);
    page.show();
    page.GetFolderListView()->AddFolderIfNew(root);
    page.findChild<QComboBox*>("FieldType")->setCurrentIndex(1);
    page.findChild<QLineEdit*>("FindWhat")->setText(QString::fromLatin1(kWord));
    page.findChild<QCheckBox*>("LookInSubfolders")->setChecked(true);
    QApplication::processEvents();
    GapWatch gaps;
    page.findChild<QPushButton*>("Find")->click();
    // The listed folder is looked at beside the window first.
    while (page.IsFinding())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::ofstream file(out);
    file << "gap " << gaps.longestUntilNow() << '\n';
    const EventClock::Longest& longest = app.LongestEvent();
    file << "event " << longest.ms << ' ' << longest.cpuMs << ' ' << longest.what.toStdString() << '\n';
    for (const DragDropFileItem* item : page.GetFindResultsView()->Model()->DisplayOrder())
        file << item->FullPath.toStdString() << '\n';
    return 0;
}

Found readFound(const std::string& path)
{
    std::ifstream file(path);
    Found found;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string word;
        if (line.rfind("gap ", 0) == 0) {
            words >> word >> found.gapMs;
        } else if (line.rfind("event ", 0) == 0) {
            words >> word >> found.eventMs >> found.eventCpuMs;
            std::getline(words >> std::ws, found.event);
        } else if (!line.empty()) {
            found.paths.insert(QDir::cleanPath(QString::fromStdString(line)).toStdString());
        }
    }
    return found;
}

// The paths below `root`, as names relative to it.
std::set<std::string> relativeTo(const std::string& root, const std::set<std::string>& paths)
{
    std::set<std::string> relative;
    for (const std::string& path : paths)
        relative.insert(path.rfind(root + '/', 0) == 0 ? path.substr(root.size() + 1) : path);
    return relative;
}

std::vector<int> sizesOf(const QString& text)
{
    std::vector<int> sizes;
    for (const QString& size : text.split(',', Qt::SkipEmptyParts))
        sizes.push_back(size.toInt());
    return sizes;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    EventClock app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    if (args.contains("--ours")) {
        // The offscreen platform's notes would break the rounds' lines.
        QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
        return runOurs(app, option("--dir", ""), option("--out", "").toStdString());
    }

    const QString work = option("--work", QDir::tempPath() + "/velmora-find-bench");
    const int runs = option("--runs", "3").toInt();
    const std::vector<int> sizes = sizesOf(option("--sizes", "2000,20000,60000"));
    // The peers start processes for every PDF file (exiftool is one slow
    // process): past 2,000 files they take minutes a run on a busy machine.
    const int serialUpTo = option("--serial-peers-up-to", "2000").toInt();
    const int parallelUpTo = option("--parallel-peers-up-to", "2000").toInt();
    const std::string self = bench::selfPath();
    const std::string out = (work + "/found.txt").toStdString();
    const std::string nproc = std::to_string(std::max(1, QThread::idealThreadCount()));
    const std::string grep = std::string("pdfinfo \"$1\" 2>/dev/null | grep -qi '^Title:.*") + kWord
                             + "' && echo \"$1\" || true"; // xargs fails when a command does
    int status = 0;
    std::map<int, bench::Run> oursBySize;
    std::map<int, std::set<std::string>> oursFound;
    for (const int files : sizes) {
        const QString root = QStringLiteral("%1/tree-%2").arg(work).arg(files);
        makeTree(root, files);
        const std::string dir = root.toStdString();
        std::map<std::string, Found> found;
        auto tool = [&](const std::string& name, std::vector<std::string> command) {
            bench::Tool t{name, std::move(command), [&] { QFile::remove(QString::fromStdString(out)); }, {}};
            // The paths of the last run, the gap and event of the run with the longest gap.
            t.check = [&, name](bench::Run&, bool) {
                Found run = readFound(out);
                Found& kept = found[name];
                if (run.gapMs >= kept.gapMs) {
                    kept.gapMs = run.gapMs;
                    kept.eventMs = run.eventMs;
                    kept.eventCpuMs = run.eventCpuMs;
                    kept.event = run.event;
                }
                kept.paths = std::move(run.paths);
            };
            return t;
        };
        std::vector<bench::Tool> tools{tool("ours (finder page)", {self, "--ours", "--dir", dir, "--out", out})};
        if (files <= parallelUpTo) {
            tools.push_back(tool(
                "find | xargs -P" + nproc + " pdfinfo",
                {"sh", "-c",
                 "find \"$0\" -iname '*.pdf' -print0 | xargs -0 -P" + nproc + " -n 1 sh -c '" + grep + "' _ > \"$1\"",
                 dir, out}));
        }
        if (files <= serialUpTo) {
            tools.push_back(tool(
                "find -exec pdfinfo",
                {"sh", "-c", "find \"$0\" -iname '*.pdf' -exec sh -c '" + grep + "' _ {} \\; > \"$1\"", dir, out}));
            tools.push_back(tool("exiftool", {"sh", "-c",
                                              std::string("exiftool -q -q -r -i SYMLINKS -ext pdf -if '$Title =~ /")
                                                  + kWord + "/i' -p '$Directory/$FileName' \"$0\" > \"$1\"",
                                              dir, out}));
        }
        bench::measure("warm", {"find", dir, "-printf", ""});
        std::printf("\n%d files (%d PDF)\n", files, std::min(files, 20000) * 3 / 20);
        const bench::Rounds rounds = bench::interleave(tools, runs);
        std::printf("median of %zu interleaved rounds; load average %.2f\n", rounds.loads.size(),
                    bench::median(rounds.loads));
        std::printf("%-28s %9s %9s %9s %9s %8s\n", "peer", "wall s", "peak MB", "found", "vs ours", "gap ms");
        const bench::Run& ours = rounds.median[0];
        const Found& oursRun = found[tools[0].name];
        oursBySize[files] = ours;
        oursFound[files] = relativeTo(dir, oursRun.paths);
        for (size_t t = 0; t < tools.size(); ++t) {
            const bench::Run& m = rounds.median[t];
            const Found& f = found[tools[t].name];
            std::printf("%-28s %9.2f %9.1f %9zu %8.2fx %8s%s\n", tools[t].name.c_str(), m.seconds, m.peakMB,
                        f.paths.size(), m.seconds / ours.seconds, t == 0 ? std::to_string(int(f.gapMs)).c_str() : "",
                        m.ok ? "" : "  (failed)");
            if (t > 0 && (m.seconds <= ours.seconds || f.paths != oursRun.paths)) {
                std::printf("  target missed: %s\n", f.paths != oursRun.paths ? "the peer found other files"
                                                                              : "the peer was not slower than ours");
                status = 2;
            }
        }
        std::printf("longest GUI event of ours (in its longest-gap run): %.1f ms (%.1f ms on the CPU), %s\n",
                    oursRun.eventMs, oursRun.eventCpuMs, oursRun.event.c_str());
        if (!ours.ok || oursRun.paths.empty()) {
            std::printf("  target missed: ours failed or found nothing\n");
            status = 2;
        }
        if (ours.peakMB >= 100) {
            std::printf("  target missed: peak memory %.1f MB (100 MB)\n", ours.peakMB);
            status = 2;
        }
        if (oursRun.gapMs >= 100) {
            std::printf("  target missed: GUI gap %.0f ms (100 ms)\n", oursRun.gapMs);
            status = 2;
        }
        std::fflush(stdout);
    }
    // The larger trees hold the 20,000-file tree's PDF files and more plain files.
    if (oursBySize.count(20000)) {
        for (const auto& [files, ours] : oursBySize) {
            if (files <= 20000)
                continue;
            const double growth = ours.peakMB / oursBySize[20000].peakMB;
            std::printf("\npeak memory %d / 20,000 files: %.1f / %.1f MB = %.2f (target within 1.10)\n", files,
                        ours.peakMB, oursBySize[20000].peakMB, growth);
            if (growth > 1.10)
                status = 2;
            if (oursFound[files] != oursFound[20000]) {
                std::printf("  target missed: the %d-file tree gave other matches\n", files);
                status = 2;
            }
        }
    }
    return status;
}
