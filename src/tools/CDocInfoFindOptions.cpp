/*
 * Lays out the group's controls and turns what they hold into search terms on request. Nothing is
 * cached: Terms, HasTerms and LookInSubfolders read the widgets at each call, so an edit counts
 * from the next call on.
 */
#include "tools/CDocInfoFindOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

QCheckBox* checkBox(const char* name, const char* text)
{
    auto* box = new QCheckBox(QString::fromLatin1(text));
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

CDocInfoFindOptions::CDocInfoFindOptions(bool withSubfolders, QWidget* parent)
    : QGroupBox(QStringLiteral("Find Options"), parent)
    , m_field(new QComboBox)
    , m_phrase(new QLineEdit)
    , m_matchCase(checkBox("MatchCase", "Match &case"))
    , m_wholeWord(checkBox("WholeWord", "Match &whole word only"))
{
    m_field->setObjectName(QStringLiteral("FieldType"));
    // The order matters: Terms passes on the chosen index, not the text, so Title goes out as 1
    // and Keywords as 3.
    m_field->addItems({QStringLiteral("PDF Document Info - Author"), QStringLiteral("PDF Document Info - Title"),
                       QStringLiteral("PDF Document Info - Subject"), QStringLiteral("PDF Document Info - Keywords")});
    m_phrase->setObjectName(QStringLiteral("FindWhat"));
    // The boxes and fields were made without a parent; adding them to this grid makes the group
    // own them.
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Field type:")), 0, 0);
    grid->addWidget(m_field, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Find what:")), 1, 0);
    grid->addWidget(m_phrase, 1, 1);
    grid->addWidget(m_matchCase, 0, 2);
    grid->addWidget(m_wholeWord, 1, 2);
    if (withSubfolders) {
        m_subfolders = checkBox("LookInSubfolders", "&Look in subfolders");
        grid->addWidget(m_subfolders, 2, 2);
    }
    grid->setColumnStretch(1, 1);
}

CDocInfoSearchTerms CDocInfoFindOptions::Terms() const
{
    return CDocInfoSearchTerms(m_phrase->text(), m_field->currentIndex(), m_matchCase->isChecked(),
                               m_wholeWord->isChecked());
}

bool CDocInfoFindOptions::HasTerms() const
{
    // Judges by the terms that come out of the phrase, not by the raw text; the field and the case
    // box play no part.
    return !CDocInfoSearchTerms::BuildSearchTerms(m_phrase->text(), m_wholeWord->isChecked()).isEmpty();
}

bool CDocInfoFindOptions::LookInSubfolders() const
{
    // The box exists only when the constructor was asked for it; without it the answer is false.
    return m_subfolders && m_subfolders->isChecked();
}
