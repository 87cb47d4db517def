// Another program for the dead-mount runs: the main window as the program
// builds it, shown on the X server and sent to a folder as the address bar
// sends one. Each time what the file list and the address bar say of the
// folder may have changed, it prints "seen: LIST|ADDRESS": the note the
// user can see in each ("" for none; a list note counts only when it is
// shown inside the list). Once both show the note asked for, it goes to the
// home folder as the address bar does, prints "left: LIST|ADDRESS" when
// that is shown whole, and closes (exit code 0). Never seeing the note, it
// ends with exit code 2 after a hang's bound.
// Usage: velmora_folder_note_program FOLDER NOTE

#include "app/frame/CMainFrame.h"
#include "browser/CAddressBar.h"
#include "browser/CExplorerListView.h"
#include "browser/CFileBrowser.h"
#include "browser/CFolderListingModel.h"
#include "EventWait.h"
#include "platform/CProfileStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

// The note shown inside the list's rows, as the user sees it.
QString visibleListNote(const CExplorerListView& list)
{
    const QWidget* rows = list.CurrentView()->viewport();
    for (const QLabel* label : rows->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->isVisible() && rows->rect().contains(label->geometry()))
            return label->text();
    }
    return {};
}

QString shownNotes(const CFileBrowser& browser)
{
    return visibleListNote(*browser.List()) + QLatin1Char('|') + browser.AddressBar()->ProgressNote();
}

void print(const char* what, const QString& notes)
{
    std::printf("%s: %s\n", what, notes.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(CProfileStore::OrganisationName());
    QApplication::setApplicationName(CProfileStore::ApplicationName());
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3)
        return 1;
    const QString& folder = arguments.at(1);
    const QString wanted = arguments.at(2) + QLatin1Char('|') + arguments.at(2);
    CMainFrame frame;
    frame.resize(800, 600);
    frame.show();
    CFileBrowser& browser = *frame.GetBrowser();
    CFolderListingModel& listing = *browser.Listing();
    const QString home = QDir::homePath();
    bool left = false;
    // The close serves events while it saves: "left" stays the last word.
    bool closing = false;
    const auto look = [&] {
        if (closing)
            return;
        const QString notes = shownNotes(browser);
        print("seen", notes);
        if (!left && notes == wanted) {
            left = true;
            browser.Navigate(home);
        }
    };
    QObject::connect(&listing, &CFolderListingModel::listingProgressChanged, &frame, look, Qt::QueuedConnection);
    QObject::connect(&listing, &CFolderListingModel::loaded, &frame, [&] {
        if (!closing && left && listing.CurrentFolder() == home) {
            print("left", shownNotes(browser));
            closing = true;
            frame.close();
            QApplication::quit();
        }
    });
    QTimer::singleShot(0, &frame, [&] { browser.Navigate(folder); });
    QTimer::singleShot(kProgramHangMs, &app, [] { QApplication::exit(2); });
    return QApplication::exec();
}
