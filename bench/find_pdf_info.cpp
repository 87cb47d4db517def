// Finds the PDF files whose title holds a word in a tree of 20,000 files
// (five levels, a link loop, about 3,000 PDF files: titles from a word
// list, some encrypted, some damaged, some named ".PDF"), with the
// document-information finder's page and progress dialog offscreen,
// against find + pdfinfo, the same through xargs -P, and exiftool. Each
// runs as a child process, interleaved, the median of several runs
// reported. See README.md.

#include "BenchProcess.h"
#include "GapWatch.h"

#include "CDocInfoFinderSearch.h"
#include "CDragDropFileListViewForPDFDocInfoFinderAdvancedFindInFolderList.h"
#include "CDragDropFileListViewForPDFDocInfoFinderAdvancedFindResults.h"
#include "CFileListModel.h"
#include "CMessageBox.h"
#include "CPDFDocInfoFinderProgressDialog.h"
#include "CPDFToolsPDFDocInfoFinderAdvancedPropertyPage.h"
#include "MiniPdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

const char* const kWords[] = {"harbour", "lantern", "meadow", "quartz", "saffron", "tundra",
                              "velvet",  "willow",  "zephyr", "orchid", "granite", "falcon"};
const char* const kWord = "saffron";

// 20,000 files at five levels (`files` in all), a link from the deepest
// folder back to the top, about 15 % PDF files.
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

// The page's Find on the tree, the closing message answered; writes the
// found paths and the longest GUI gap.
int runOurs(const QString& root, const std::string& out)
{
    CMessageBox::SetResponderForTesting([](const MessageRequest&) { return MessageReply{MessageResult::Ok, false}; });
    CPDFToolsPDFDocInfoFinderAdvancedPropertyPage page;
    page.resize(760, 640);
    page.show();
    page.GetFolderListView()->AddFolderIfNew(root);
    page.findChild<QComboBox*>("FieldType")->setCurrentIndex(1);
    page.findChild<QLineEdit*>("FindWhat")->setText(QString::fromLatin1(kWord));
    page.findChild<QCheckBox*>("LookInSubfolders")->setChecked(true);
    GapWatch gaps;
    page.findChild<QPushButton*>("Find")->click();
    std::ofstream file(out);
    file << gaps.longest << '\n';
    for (const DragDropFileItem* item : page.GetFindResultsView()->Model()->DisplayOrder())
        file << item->FullPath.toStdString() << '\n';
    return 0;
}

std::set<std::string> readPaths(const std::string& path, bool firstIsGap, double* gap)
{
    std::ifstream file(path);
    std::set<std::string> paths;
    std::string line;
    if (firstIsGap && std::getline(file, line) && gap)
        *gap = std::stod(line);
    while (std::getline(file, line)) {
        if (!line.empty())
            paths.insert(QDir::cleanPath(QString::fromStdString(line)).toStdString());
    }
    return paths;
}

struct Peer {
    std::string name;
    std::vector<std::string> command; // writes the found paths to the out file
    bool ours = false;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const QString& name, const QString& fallback) {
        const qsizetype at = args.indexOf(name);
        return at >= 0 && at + 1 < args.size() ? args[at + 1] : fallback;
    };
    if (args.contains("--ours"))
        return runOurs(option("--dir", ""), option("--out", "").toStdString());

    const QString work = option("--work", QDir::tempPath() + "/velmora-find-bench");
    const int runs = option("--runs", "3").toInt();
    const std::string self = bench::selfPath();
    const std::string out = (work + "/found.txt").toStdString();
    const std::string nproc = std::to_string(std::max(1, QThread::idealThreadCount()));
    const std::string grep =
        std::string("pdfinfo \"$1\" 2>/dev/null | grep -qi '^Title:.*") + kWord + "' && echo \"$1\"";
    int status = 0;
    std::map<int, bench::Run> oursBySize;
    std::set<std::string> oursFound;
    for (int files : {20000, 60000}) {
        const QString root = QStringLiteral("%1/tree-%2").arg(work).arg(files);
        makeTree(root, files);
        const std::string dir = root.toStdString();
        std::vector<Peer> peers{{"ours (finder page)", {self, "--ours", "--dir", dir, "--out", out}, true}};
        if (files == 20000) {
            peers.push_back(
                {"find -exec pdfinfo",
                 {"sh", "-c", "find \"$0\" -iname '*.pdf' -exec sh -c '" + grep + "' _ {} \\; > \"$1\"", dir, out}});
            peers.push_back(
                {"find | xargs -P" + nproc + " pdfinfo",
                 {"sh", "-c",
                  "find \"$0\" -iname '*.pdf' -print0 | xargs -0 -P" + nproc + " -n 1 sh -c '" + grep + "' _ > \"$1\"",
                  dir, out}});
            peers.push_back({"exiftool",
                             {"sh", "-c",
                              std::string("exiftool -q -q -r -i SYMLINKS -ext pdf -if '$Title =~ /") + kWord
                                  + "/i' -p '$Directory/$FileName' \"$0\" > \"$1\"",
                              dir, out}});
        }
        bench::measure("warm", {"find", dir, "-printf", ""});
        std::map<std::string, std::vector<bench::Run>> results;
        std::map<std::string, double> gaps;
        std::map<std::string, std::set<std::string>> found;
        for (int run = 0; run < runs; ++run) {
            for (const Peer& peer : peers) {
                bench::Run measured = bench::measure(peer.name, peer.command);
                double gap = 0;
                found[peer.name] = readPaths(out, peer.ours, &gap);
                gaps[peer.name] = std::max(gaps[peer.name], gap);
                results[peer.name].push_back(measured);
            }
        }
        std::printf("\n%d files, median of %d interleaved runs\n", files, runs);
        std::printf("%-28s %9s %9s %9s %9s %8s\n", "peer", "wall s", "peak MB", "found", "vs ours", "gap ms");
        auto median = [](std::vector<bench::Run> r) {
            std::sort(r.begin(), r.end(),
                      [](const bench::Run& a, const bench::Run& b) { return a.seconds < b.seconds; });
            return r[r.size() / 2];
        };
        const bench::Run ours = median(results[peers[0].name]);
        oursBySize[files] = ours;
        if (files == 20000)
            oursFound = found[peers[0].name];
        for (const Peer& peer : peers) {
            const bench::Run m = median(results[peer.name]);
            std::printf("%-28s %9.2f %9.1f %9zu %8.2fx %8.0f%s\n", peer.name.c_str(), m.seconds, m.peakMB,
                        found[peer.name].size(), m.seconds / ours.seconds, gaps[peer.name], m.ok ? "" : "  (failed)");
            if (!peer.ours && (m.seconds <= ours.seconds || found[peer.name] != found[peers[0].name])) {
                std::printf("  target missed: %s\n", found[peer.name] != found[peers[0].name]
                                                         ? "the peer found other files"
                                                         : "the peer was not slower than ours");
                status = 2;
            }
        }
        if (ours.peakMB >= 100) {
            std::printf("  target missed: peak memory %.1f MB (100 MB)\n", ours.peakMB);
            status = 2;
        }
        if (gaps[peers[0].name] >= 100) {
            std::printf("  target missed: GUI gap %.0f ms (100 ms)\n", gaps[peers[0].name]);
            status = 2;
        }
        if (files == 60000 && found[peers[0].name] != oursFound) {
            std::printf("  target missed: the larger tree gave other matches\n");
            status = 2;
        }
    }
    const double growth = oursBySize[60000].peakMB / oursBySize[20000].peakMB;
    std::printf("\npeak memory 60,000 / 20,000 files: %.2f (target within 1.10)\n", growth);
    if (growth > 1.10)
        status = 2;
    return status;
}
