#include "tools/CPDFToolsPropertySheet.h"

#include "controls/layout/CWindowFit.h"
#include "engine/tools/PDFToolDescriptor.h"
#include "platform/CProfileStore.h"
#include "tools/CPDFToolsPDFDocInfoFinderAdvancedPropertyPage.h"
#include "tools/CPDFToolsPDFFileMergerPropertyPage.h"
#include "tools/CPDFToolsPDFFileSplitterPropertyPage.h"
#include "tools/CPDFToolsPDFPageExtractorPropertyPage.h"
#include "tools/CPDFToolsPDFPageRemoverPropertyPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

CPDFToolsPropertySheet::CPDFToolsPropertySheet(QWidget* parent)
    : QDialog(parent)
    , m_tabs(new QTabWidget(this))
    , m_merger(new CPDFToolsPDFFileMergerPropertyPage(this))
    , m_splitter(new CPDFToolsPDFFileSplitterPropertyPage(this))
    , m_extractor(new CPDFToolsPDFPageExtractorPropertyPage(this))
    , m_remover(new CPDFToolsPDFPageRemoverPropertyPage(this))
    , m_finder(new CPDFToolsPDFDocInfoFinderAdvancedPropertyPage(this))
    , m_onTop(new QCheckBox(QStringLiteral("Always on top"), this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
{
    setWindowTitle(Caption());
    // A dialog, not a plain window: only then does the window manager hear
    // of its owner (WM_TRANSIENT_FOR) and keep it above the main window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->setElideMode(Qt::ElideNone);
    for (CPDFToolPage* page : std::initializer_list<CPDFToolPage*>{m_merger, m_splitter, m_extractor, m_remover})
        AddToolPage(page);
    m_tabs->addTab(m_finder, QStringLiteral("PDF Document Info Finder"));

    m_onTop->setObjectName(QStringLiteral("alwaysOnTop"));
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setAutoDefault(false);
    connect(m_onTop, &QCheckBox::clicked, this, &CPDFToolsPropertySheet::SetAlwaysOnTop);
    connect(m_ok, &QPushButton::clicked, this, &CPDFToolsPropertySheet::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_onTop);
    row->addStretch();
    row->addWidget(m_ok);
    layout->addLayout(row);
    // Wide enough for the five tab titles side by side, none behind the scroll arrows.
    const int tabsWidth = m_tabs->tabBar()->sizeHint().width() + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth)
                          + layout->contentsMargins().left() + layout->contentsMargins().right();
    QSize opening = sizeHint().expandedTo(
        QSize(qMax(fontMetrics().averageCharWidth() * 110, tabsWidth), fontMetrics().height() * 36));
    // Within the screen it opens on, its frame too (an 800 by 600 screen too).
    if (const QScreen* shown = screen())
        opening = opening.boundedTo(shown->availableGeometry().size().shrunkBy(CWindowFit::FrameOf(*this)));
    resize(opening);
    CWindowFit::Keep(this);
}

CPDFToolsPropertySheet::~CPDFToolsPropertySheet() = default;

void CPDFToolsPropertySheet::AddToolPage(CPDFToolPage* page)
{
    m_tabs->addTab(page, PDFToolDescriptor::For(page->GetToolKind()).PageCaption);
    connect(page, &CPDFToolPage::ToolsWindowBusy, this, [this](bool busy) { SetToolsEnabled(!busy); });
}

void CPDFToolsPropertySheet::SetDocInfoFinderPage(QWidget* page)
{
    const int index = m_tabs->indexOf(m_finder);
    const QString title = m_tabs->tabText(index);
    m_tabs->removeTab(index);
    delete m_finder;
    m_finder = page;
    m_tabs->insertTab(index, page, title);
}

void CPDFToolsPropertySheet::LoadSettings(const QString& section, const QString& prefix)
{
    if (section.isEmpty() || prefix.isEmpty())
        return;
    m_section = section;
    m_prefix = prefix;
    const int stored = CProfileStore::Current().GetProfileInt(section, prefix + QStringLiteral("_AlwaysOnTop"), 0);
    m_alwaysOnTop = stored == 1;
    m_onTop->setChecked(m_alwaysOnTop);
    ApplyAlwaysOnTop();
}

void CPDFToolsPropertySheet::SaveSettings()
{
    if (m_section.isEmpty())
        return;
    CProfileStore::Current().WriteProfileInt(m_section, m_prefix + QStringLiteral("_AlwaysOnTop"),
                                             m_alwaysOnTop ? 1 : 0);
}

void CPDFToolsPropertySheet::SetAlwaysOnTop(bool onTop)
{
    m_alwaysOnTop = onTop;
    m_onTop->setChecked(onTop);
    ApplyAlwaysOnTop();
}

void CPDFToolsPropertySheet::ApplyAlwaysOnTop()
{
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == m_alwaysOnTop)
        return;
    // On X11 the changed flag re-creates the native window, which blinks;
    // so the flag changes only here, never around the tools' dialogs.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_alwaysOnTop);
    if (visible)
        show();
}

void CPDFToolsPropertySheet::ShowPage(Page page)
{
    showNormal();
    raise();
    activateWindow();
    // A page shown again, or already the current one, is made active too.
    if (m_tabs->currentIndex() == page) {
        if (auto* tool = qobject_cast<CPDFToolPage*>(m_tabs->currentWidget()))
            tool->OnSetActive();
    }
    m_tabs->setCurrentIndex(page);
}

void CPDFToolsPropertySheet::SetToolsEnabled(bool enabled)
{
    // The pages' dialogs are child windows of the pages: the pages' parts
    // are disabled, never the pages themselves, which would disable them too.
    for (QWidget* part : std::initializer_list<QWidget*>{m_tabs->tabBar(), m_onTop, m_ok})
        part->setEnabled(enabled);
    for (int index = 0; index < m_tabs->count(); ++index) {
        for (QWidget* child : m_tabs->widget(index)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isWindow())
                child->setEnabled(enabled);
        }
    }
}

bool CPDFToolsPropertySheet::AreToolsEnabled() const
{
    return m_tabs->tabBar()->isEnabled();
}

void CPDFToolsPropertySheet::accept()
{
    hide();
}

void CPDFToolsPropertySheet::reject()
{
    hide();
}

void CPDFToolsPropertySheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Return presses no button of the window: a page that gives it a
    // meaning (the finder's) takes it before it comes here.
    event->accept();
}
