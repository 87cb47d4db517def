/*
 * Makes the shared workers at the first call, as a child of the application object, and anew if
 * that child was deleted.
 */
#include "controls/dialogs/FileDialogWorkers.h"

#include "platform/CDetachedWorkers.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

class Workers : public QObject
{
public:
    using QObject::QObject;
    CDetachedWorkers workers{this};
};

} // namespace

CDetachedWorkers& FileDialogWorkers::Instance()
{
    static QPointer<Workers> workers;
    if (!workers)
        workers = new Workers(QCoreApplication::instance());
    return workers->workers;
}
