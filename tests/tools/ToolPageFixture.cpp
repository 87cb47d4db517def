/*
 * Drives the tools window the way a user would, for tests built on this fixture. SetUp makes the
 * folders and the window, and the page helpers then work through widgets found by object name or
 * tab index. PDFs are generated into src, dropped on a page's list as real drag events, and waited
 * for until the model has stopped adding. Password questions are met by polling timers owned by
 * the window, so a handler has to be registered before the click that leads to a question.
 */
#include "ToolPageFixture.h"

#include "engine/ui/COwnerPasswordDialog.h"
#include "filelists/CFileListModel.h"
#include "tools/CPDFToolSourceList.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

namespace {

CPDFToolSourceList& listOf(CPDFToolPage& page)
{
    return *static_cast<CPDFToolSourceList*>(page.GetSourceFileListView());
}

} // namespace

void ToolPageFixture::SetUp()
{
    qputenv("VELMORA_PDF_DETERMINISTIC", "1");
    profile = std::make_unique<TempProfile>();
    prompts = std::make_unique<ScriptedPrompts>();
    src = dir.makeDir(QStringLiteral("src"));
    out = dir.makeDir(QStringLiteral("out"));
    sheet = std::make_unique<CPDFToolsPropertySheet>();
    sheet->show();
}

void ToolPageFixture::TearDown()
{
    // Reverse of SetUp: the window goes first, while the scripted prompts and the profile still
    // exist, and takes its password timers with it.
    sheet.reset();
    prompts.reset();
    profile.reset();
}

QString ToolPageFixture::makePdf(const QString& name, int pages)
{
    const QString path = src + QLatin1Char('/') + name;
    EXPECT_TRUE(ImageFixtures::writePdf(path, QList<QSizeF>(pages, QSizeF(200, 280)), QFileInfo(name).baseName()));
    return path;
}

QString ToolPageFixture::makeLockedPdf(const QString& name, int pages, const QString& owner, bool aes)
{
    // The unencrypted original goes to its own folder, so src receives just the locked copy under
    // the same name.
    const QString plain = dir.makeDir(QStringLiteral("plain")) + QLatin1Char('/') + name;
    EXPECT_TRUE(ImageFixtures::writePdf(plain, QList<QSizeF>(pages, QSizeF(200, 280)), QFileInfo(name).baseName()));
    const QString path = src + QLatin1Char('/') + name;
    EXPECT_TRUE(ImageFixtures::encryptPdf(plain, path, QStringLiteral("user"), owner, 128, aes,
                                          {QStringLiteral("--modify=none")}));
    return path;
}

CPDFToolPage& ToolPageFixture::page(CPDFToolsPropertySheet::Page which) const
{
    // The enum value serves directly as tab index, so the order of the tabs must match the enum,
    // and the tab must hold a CPDFToolPage.
    return *qobject_cast<CPDFToolPage*>(sheet->Tabs()->widget(which));
}

void ToolPageFixture::addFiles(CPDFToolPage& page, const QStringList& paths) const
{
    // Dropped the way other programs drop files: file URLs, CR LF.
    QByteArray uris;
    for (const QString& path : paths)
        uris += QUrl::fromLocalFile(path).toEncoded() + "\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uris);
    QWidget* target = listOf(page).ListCtrl()->viewport();
    const QPoint at(20, 20);
    // QApplication passes a drop on to the widget that accepted the drag enter before it; without
    // this event the drop would reach nobody.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    ASSERT_TRUE(dropped.isAccepted());
    // The records follow the drop: read on a worker, they arrive in batches.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listOf(page).Model()->IsAdding(); }, 30000));
}

void ToolPageFixture::selectRows(CPDFToolPage& page, const QList<int>& rows) const
{
    listOf(page).SelectRows(std::vector<int>(rows.begin(), rows.end()));
}

void ToolPageFixture::setDestination(CPDFToolPage& page, const QString& name, const QString& location) const
{
    edit(&page, "name")->setText(name);
    edit(&page, "location")->setText(location);
}

QPushButton* ToolPageFixture::button(QWidget* parent, const char* name) const
{
    auto* found = parent->findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

QLineEdit* ToolPageFixture::edit(QWidget* parent, const char* name) const
{
    auto* found = parent->findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void ToolPageFixture::click(QWidget* parent, const char* name) const
{
    QTest::mouseClick(button(parent, name), Qt::LeftButton);
}

void ToolPageFixture::answerPasswordQuestions(const QString& password, const std::function<void()>& act)
{
    onPasswordQuestion([this, password, act](COwnerPasswordDialog& question) {
        // `act` comes before the typing, so it still sees the question as it opened. The count
        // goes up before accept() lets the job continue.
        if (act)
            act();
        question.PasswordEdit()->setText(password);
        question.ConfirmationEdit()->setText(password);
        ++passwordQuestions;
        question.accept();
    });
}

void ToolPageFixture::onPasswordQuestion(const std::function<void(COwnerPasswordDialog& question)>& handle)
{
    // Each call adds a further timer, and earlier handlers stay active until the window is
    // destroyed. `handle` is captured by value because the timer outlives this call. A question
    // left open by its handler is handed over again at a later tick, 20 ms apart at the earliest.
    auto* timer = new QTimer(sheet.get());
    QObject::connect(timer, &QTimer::timeout, timer, [handle] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* question = qobject_cast<COwnerPasswordDialog*>(widget);
            if (question && question->isVisible())
                handle(*question);
        }
    });
    timer->start(20);
}
