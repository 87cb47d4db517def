/*
 * Keeps the full path apart from the label's text, so that each new path or width cuts the whole
 * path afresh and not an already shortened text.
 */
#include "controls/dialogs/CElidedPathLabel.h"

CElidedPathLabel::CElidedPathLabel(QWidget* parent)
    : QLabel(parent)
{
    setMinimumWidth(40);
    // The text is cut to the width, so its own length must not drive the layout.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CElidedPathLabel::SetPath(const QString& path)
{
    m_path = path;
    setToolTip(path);
    Elide();
}

void CElidedPathLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void CElidedPathLabel::Elide()
{
    setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, contentsRect().width()));
}
