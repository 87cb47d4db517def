#pragma once

#include <QLabel>

// A label for a path that shortens it in the middle with an ellipsis when
// it does not fit; the whole path is its tool tip.
class CElidedPathLabel : public QLabel
{
public:
    explicit CElidedPathLabel(QWidget* parent);

    void SetPath(const QString& path);
    QString Path() const { return m_path; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString m_path;
};
