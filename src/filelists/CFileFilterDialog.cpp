/*
 * Keeps the filter choice in plain integers and copies it to and from the controls at fixed
 * moments. Values set or loaded before DoModal reach the controls in showEvent; accept reads the
 * controls back before the dialog closes, while reject has no such step. LoadSettings and
 * SaveSettings move the same integers between the object and the profile, through one table of
 * value names that both index by position.
 */
#include "filelists/CFileFilterDialog.h"

#include "platform/CProfileStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Value names in storage order: the filter type, the seven types, automatic.
const char* const kValueFormats[] = {"%1_FileFiltType", "%1_ShowJPGFile", "%1_ShowJPG2KFile",
                                     "%1_ShowTIFFile",  "%1_ShowBMPFile", "%1_ShowPNGFile",
                                     "%1_ShowGIFFile",  "%1_ShowPDFFile", "%1_FiltFileAutomatically"};

// In the order of CFileTypeFilter::Type.
const char* const kTypeTexts[CFileTypeFilter::kTypeCount] = {"Show *.jpg", "Show *.jp2/jpf", "Show *.tif", "Show *.bmp",
                                                             "Show *.png", "Show *.gif",     "Show *.pdf"};

// Where each type's box stands in the group: row, column.
const int kTypePlaces[CFileTypeFilter::kTypeCount][2] = {{2, 1}, {2, 2}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 0}};

} // namespace

CFileFilterDialog::CFileFilterDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("File Filter"));
    buildControls();
}

CFileFilterDialog::~CFileFilterDialog() = default;

void CFileFilterDialog::buildControls()
{
    auto* group = new QGroupBox(QStringLiteral("File Filter Options"), this);
    m_showAllButton = new QRadioButton(QStringLiteral("Show all files"), group);
    m_applyButton = new QRadioButton(QStringLiteral("Apply file filtering criteria"), group);
    auto* radios = new QButtonGroup(this);
    // The ids match the values of m_filterType: 0 shows all files, 1 applies the type boxes.
    radios->addButton(m_showAllButton, 0);
    radios->addButton(m_applyButton, 1);
    auto* types = new QGridLayout;
    types->setContentsMargins(20, 0, 0, 0);
    for (int type = 0; type < CFileTypeFilter::kTypeCount; ++type) {
        m_typeBoxes[type] = new QCheckBox(QString::fromLatin1(kTypeTexts[type]), group);
        // The grid place comes from the table, not from the type's number: PDF is the last type,
        // 6, but its place {0, 0} puts it first.
        types->addWidget(m_typeBoxes[type], kTypePlaces[type][0], kTypePlaces[type][1]);
    }
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_showAllButton);
    groupLayout->addWidget(m_applyButton);
    groupLayout->addLayout(types);

    m_automaticBox = new QCheckBox(QStringLiteral("Apply file filtering criteria automatically"), this);
    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // `clicked` comes from the user and not from setChecked(), which is why showEvent sets the
    // boxes' enabled state itself.
    connect(m_showAllButton, &QRadioButton::clicked, this, [this] { setTypeBoxesEnabled(false); });
    connect(m_applyButton, &QRadioButton::clicked, this, [this] { setTypeBoxesEnabled(true); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_automaticBox, 1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(bottom);
}

void CFileFilterDialog::setTypeBoxesEnabled(bool enabled)
{
    for (QCheckBox* box : m_typeBoxes)
        box->setEnabled(enabled);
}

int CFileFilterDialog::DoModal()
{
    return exec();
}

void CFileFilterDialog::showEvent(QShowEvent* event)
{
    // The controls start from the values each time the dialog opens.
    m_showAllButton->setChecked(m_filterType == 0);
    // A value other than 0 counts as applying the criteria, so 2 ticks this button and comes back
    // from accept() as 1.
    m_applyButton->setChecked(m_filterType != 0);
    for (int type = 0; type < CFileTypeFilter::kTypeCount; ++type)
        m_typeBoxes[type]->setChecked(m_show[type] != 0);
    setTypeBoxesEnabled(m_filterType != 0);
    m_automaticBox->setChecked(m_filterAutomatically != 0);
    // The owner can lock this box; its tick still shows the stored value, and accept() still reads
    // it.
    m_automaticBox->setEnabled(m_autoOptionEnabled != 0);
    QDialog::showEvent(event);
}

void CFileFilterDialog::accept()
{
    m_filterType = m_applyButton->isChecked() ? 1 : 0;
    // Read whether or not the boxes are enabled, so the ticks survive a spell of "Show all files".
    for (int type = 0; type < CFileTypeFilter::kTypeCount; ++type)
        m_show[type] = m_typeBoxes[type]->isChecked() ? 1 : 0;
    m_filterAutomatically = m_automaticBox->isChecked() ? 1 : 0;
    QDialog::accept();
}

void CFileFilterDialog::LoadSettings(const QString& section, const QString& prefix)
{
    if (section.isEmpty() || prefix.isEmpty())
        return;
    // Remembered for SaveSettings, which writes back under the same names.
    m_section = section;
    m_prefix = prefix;
    const CProfileStore& store = CProfileStore::Current();
    auto read = [&](int index, int defaultValue) {
        return store.GetProfileInt(section, QString::fromLatin1(kValueFormats[index]).arg(prefix), defaultValue);
    };
    m_filterType = read(0, 0);
    // Index 0 of the name table is the filter type, so type n is read from n + 1: PDF, type 6,
    // from index 7, "%1_ShowPDFFile". The default passed is 0, unticked.
    for (int type = 0; type < CFileTypeFilter::kTypeCount; ++type)
        m_show[type] = read(type + 1, 0);
    m_filterAutomatically = read(8, 1);
}

void CFileFilterDialog::SaveSettings() const
{
    if (m_section.isEmpty())
        return;
    CProfileStore& store = CProfileStore::Current();
    // Must stand in the order of kValueFormats, since the loop pairs the two by index; a new value
    // needs an entry in both and a higher loop bound.
    const int values[] = {m_filterType, m_show[0], m_show[1],
                          m_show[2],    m_show[3], m_show[4],
                          m_show[5],    m_show[6], m_filterAutomatically};
    for (int index = 0; index < 9; ++index)
        store.WriteProfileInt(m_section, QString::fromLatin1(kValueFormats[index]).arg(m_prefix), values[index]);
}
