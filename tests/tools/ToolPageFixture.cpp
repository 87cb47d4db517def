#include "ToolPageFixture.h"

#include "IToolSourceList.h"

#include <QFileInfo>
#include <QListWidget>
#include <QTabWidget>

namespace {

// Stands for the tool's source list until the list design serves the tools.
class FakeSourceList : public IToolSourceList
{
public:
    explicit FakeSourceList(QWidget* parent)
        : m_view(new QListWidget(parent))
    {
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    QWidget* Widget() override { return m_view; }
    std::vector<DragDropFileItem> GetItems(bool allItems) const override
    {
        std::vector<DragDropFileItem> items;
        for (int row = 0; row < m_view->count(); ++row) {
            if (!allItems && !m_view->item(row)->isSelected())
                continue;
            const QFileInfo info(m_view->item(row)->text());
            DragDropFileItem item;
            item.FullPath = info.filePath();
            item.FileName = info.fileName();
            item.Size = static_cast<quint64>(qMax<qint64>(info.size(), 0));
            items.push_back(item);
        }
        return items;
    }
    bool RunCommand(int id) override
    {
        if ((id != StartAll && id != StartSelected) || !m_start)
            return false;
        m_start(id == StartAll ? 1 : 0);
        return true;
    }
    void SetStartJobHandler(std::function<void(int)> start) override { m_start = std::move(start); }

    QListWidget* m_view;
    std::function<void(int)> m_start;
};

} // namespace

void ToolPageFixture::SetUp()
{
    qputenv("VELMORA_PDF_DETERMINISTIC", "1");
    profile = std::make_unique<TempProfile>();
    prompts = std::make_unique<ScriptedPrompts>();
    src = dir.makeDir(QStringLiteral("src"));
    out = dir.makeDir(QStringLiteral("out"));
    IToolSourceList::SetFactoryForTesting(
        [](PDFToolKind, QWidget* parent) { return std::make_unique<FakeSourceList>(parent); });
    sheet = std::make_unique<CPDFToolsPropertySheet>();
    sheet->show();
}

void ToolPageFixture::TearDown()
{
    sheet.reset();
    IToolSourceList::SetFactoryForTesting(nullptr);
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
    const QString plain = dir.makeDir(QStringLiteral("plain")) + QLatin1Char('/') + name;
    EXPECT_TRUE(ImageFixtures::writePdf(plain, QList<QSizeF>(pages, QSizeF(200, 280)), QFileInfo(name).baseName()));
    const QString path = src + QLatin1Char('/') + name;
    EXPECT_TRUE(ImageFixtures::encryptPdf(plain, path, QStringLiteral("user"), owner, 128, aes,
                                          {QStringLiteral("--modify=none")}));
    return path;
}

CPDFToolPage& ToolPageFixture::page(CPDFToolsPropertySheet::Page which) const
{
    return *qobject_cast<CPDFToolPage*>(sheet->Tabs()->widget(which));
}

void ToolPageFixture::addFiles(CPDFToolPage& page, const QStringList& paths) const
{
    auto* list = static_cast<FakeSourceList*>(page.GetSourceFileListView());
    list->m_view->addItems(paths);
}

void ToolPageFixture::selectRows(CPDFToolPage& page, const QList<int>& rows) const
{
    auto* list = static_cast<FakeSourceList*>(page.GetSourceFileListView());
    list->m_view->clearSelection();
    for (int row : rows)
        list->m_view->item(row)->setSelected(true);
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
