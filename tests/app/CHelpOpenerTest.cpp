/*
 * Checks how the manual is opened and that its pages hang together. The first two tests replace
 * the call to the desktop with a lambda, so no viewer starts, and read from ScriptedPrompts what
 * the user was told. The last one reads the HTML pages in VELMORA_MANUAL_DIR themselves and
 * follows each quoted link.
 */
#include "app/frame/CHelpOpener.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/CommandIds.h"
#include "controls/dialogs/CMessageBox.h"
#include "ScriptedPrompts.h"
#include "TempDir.h"
#include "TempProfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

TEST(CHelpOpenerTest, HelpCommandsOpenTheManualWithTheDesktopsViewer)
{
    TempProfile profile;
    TempDir dir;
    const QString manual = dir.writeFile(QStringLiteral("manual/index.html"), "<html></html>");
    CMainFrame frame;
    frame.HelpOpener() = CHelpOpener(manual);
    QList<QUrl> opened;
    // Returning true reports that a viewer was started, which is why no prompt may follow.
    frame.HelpOpener().SetOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    ScriptedPrompts replies;
    for (int id : {Cmd::HelpButton, Cmd::HelpContents, Cmd::OnlineHelp, Cmd::HomePage})
        frame.RunCommand(id);
    // Four commands, four times the same local file: OnlineHelp and HomePage open the manual too,
    // not a web page.
    EXPECT_EQ(opened, QList<QUrl>(4, QUrl::fromLocalFile(manual)));
    EXPECT_TRUE(replies.texts().isEmpty());
}

// Fault guarded: a manual that was there but that no viewer showed was
// reported as missing, and the user was not told where it is.
TEST(CHelpOpenerTest, MissingManualOrARefusingDesktopSaysSo)
{
    TempDir dir;
    int calls = 0;
    CHelpOpener missing(dir.filePath(QStringLiteral("manual/index.html")));
    // The count is raised before the comparison, so a call would report success. The missing-file
    // prompt can therefore not stem from a refusal.
    missing.SetOpener([&](const QUrl&) { return ++calls > 0; });
    ScriptedPrompts replies;
    missing.OpenHelpFile(nullptr);
    EXPECT_EQ(calls, 0); // nothing is handed to the desktop
    const QString present = dir.writeFile(QStringLiteral("index.html"), "x");
    CHelpOpener refused(present);
    refused.SetOpener([](const QUrl&) { return false; });
    refused.OpenHelpFile(nullptr);
    // One prompt for each opener, in the order of the calls: the missing manual first, then the
    // refused one.
    ASSERT_EQ(replies.texts().size(), 2);
    EXPECT_EQ(replies.texts()[0], QStringLiteral("Can't find help file."));
    EXPECT_EQ(replies.texts()[1],
              QStringLiteral("No viewer could be started for the help file.\nThe manual is at \"%1\".").arg(present));
}

// Every page the manual links to and every picture it shows is there,
// and every anchor a link names exists in its page.
TEST(CHelpOpenerTest, EveryLinkAndImageOfTheManualResolves)
{
    const QDir manual(QStringLiteral(VELMORA_MANUAL_DIR));
    const QStringList pages = manual.entryList({QStringLiteral("*.html")}, QDir::Files);
    // A wrong folder gives an empty list, and the loop below would then pass without having read a
    // page.
    ASSERT_TRUE(pages.contains(QStringLiteral("index.html")));
    // Group 1 is the text between the double quotes; references in single quotes are not seen. The
    // raw string needs its own delimiter because the pattern itself contains a parenthesis
    // followed by a quote.
    static const QRegularExpression reference(QStringLiteral(R"re((?:href|src)="([^"]+)")re"));
    int checked = 0;
    for (const QString& page : pages) {
        QFile file(manual.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : reference.globalMatch(html)) {
            const QString target = match.captured(1);
            ASSERT_FALSE(target.contains(QStringLiteral("://"))) << page.toStdString() << ": " << target.toStdString();
            // "page.html#part" splits into "page.html" and "part". "#part" leaves the path empty,
            // which means the page that holds the link.
            const QString path = target.section(u'#', 0, 0);
            const QString anchor = target.section(u'#', 1);
            const QString targetFile = manual.filePath(path.isEmpty() ? page : path);
            ASSERT_TRUE(QFile::exists(targetFile)) << page.toStdString() << ": " << target.toStdString();
            if (!anchor.isEmpty()) {
                QFile linked(targetFile);
                ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
                // A plain search of the bytes: the anchor has to be written exactly as id="part",
                // with double quotes.
                EXPECT_TRUE(linked.readAll().contains(QStringLiteral("id=\"%1\"").arg(anchor).toUtf8()))
                    << page.toStdString() << ": " << target.toStdString();
            }
            ++checked;
        }
    }
    // Fails if the pattern has stopped matching the way the pages are written.
    EXPECT_GT(checked, 0);
}
