/*
 * Runs the desktop's file chooser as if it were a modal dialog of the program. Run starts the
 * request, gives a refusal a short time to arrive, then spins the dialog's event loop until
 * Finished stores the answer and accepts the dialog.
 */
#include "controls/dialogs/CPortalChooserDialog.h"

#include <QGuiApplication>
#include <QWindow>

#include <utility>

namespace {

// The busy pointer while the portal has not taken the request yet; gone
// with the object at the latest.
class BusyPointer
{
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyPointer() { End(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    void End()
    {
        // Override cursors form a stack in Qt, so a second restore could take away another's
        // cursor; the exchange lets only the first End restore.
        if (std::exchange(m_on, false))
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_on = true;
};

} // namespace

bool CPortalChooserDialog::Offered()
{
    const QString platform = QGuiApplication::platformName();
    const bool desktop = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    return desktop && !CPortalFileChooser::SessionBusAddress().isEmpty();
}

QString CPortalChooserDialog::ParentWindowOf(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : nullptr;
    // A window not yet created natively has no handle; the id passed on is then 0.
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return PortalChooserFormat::ParentWindow(QGuiApplication::platformName(), handle ? quint64(handle->winId()) : 0);
}

CPortalChooserDialog::CPortalChooserDialog(QWidget* parent, PortalChooserFormat::Request request)
    : QDialog(parent)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("PortalChooserDialog"));
    setWindowTitle(m_request.title);
    // Modal for every window of the program, and never on the screen.
    setAttribute(Qt::WA_DontShowOnScreen);
    setModal(true);
}

CPortalChooserDialog::Answer CPortalChooserDialog::Run()
{
    CPortalFileChooser chooser;
    chooser.Start(CPortalFileChooser::SessionBusAddress(), m_request);
    // The default answer is NoPortal, returned before the modal loop begins.
    if (chooser.RefusedWithin(kGreetingWaitMs))
        return {};
    Answer answer;
    bool answered = false;
    BusyPointer busy;
    connect(&chooser, &CPortalFileChooser::Taken, this, [&busy] { busy.End(); });
    connect(&chooser, &CPortalFileChooser::Finished, this,
            [this, &answer, &answered](CPortalFileChooser::Outcome outcome, const QStringList& paths) {
                // The answer is stored before accept ends the loop, and the flag tells this end
                // from any other way out of exec.
                answer = {outcome, paths};
                answered = true;
                accept();
            });
    exec();
    if (answered)
        return answer;
    // Ended without an answer: the program quits.
    chooser.Cancel();
    return {CPortalFileChooser::Outcome::Cancelled, {}};
}
