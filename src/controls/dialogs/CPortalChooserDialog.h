#pragma once

#include "platform/CPortalFileChooser.h"
#include "platform/PortalChooserFormat.h"

#include <QDialog>
#include <QStringList>

// The window's side of a question to the desktop's file chooser
// (CPortalFileChooser): the program's windows wait behind this dialog,
// modal and never shown (the desktop's chooser, a window of another
// process owned by ours, is what the user sees), painting and answering a
// quit, until the portal answers. Nothing here waits on the bus.
class CPortalChooserDialog : public QDialog
{
    Q_OBJECT
public:
    // How long the window waits for the bus's greeting before it waits
    // behind the dialog: a bus that is not there refuses at once, and the
    // program's own dialog then opens without a modal window before it.
    static constexpr int kGreetingWaitMs = 50;

    struct Answer {
        CPortalFileChooser::Outcome outcome = CPortalFileChooser::Outcome::NoPortal;
        QStringList paths;
    };

    // Whether the desktop's chooser is asked at all: on a desktop's display
    // (X11 or Wayland, not offscreen) with a session bus named.
    static bool Offered();
    // The portal's handle of the window `widget` lies in: "x11:" and its
    // id on X11; empty on Wayland, where the portal gets no parent.
    static QString ParentWindowOf(const QWidget* widget);

    CPortalChooserDialog(QWidget* parent, PortalChooserFormat::Request request);

    // Asks and waits. Cancelled when the program quits meanwhile (the
    // desktop's dialog is then closed); NoPortal: show the program's own.
    Answer Run();

private:
    PortalChooserFormat::Request m_request;
};
