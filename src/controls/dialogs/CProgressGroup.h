#pragma once

#include <QGroupBox>

class CElidedPathLabel;
class QLabel;
class QProgressBar;

// One group of a job's progress dialog: the current file's path
// (shortened to fit), a bar, and the "%d/%d" and "%d%%" texts under it.
class CProgressGroup : public QGroupBox
{
public:
    CProgressGroup(const QString& title, QWidget* parent);

    void SetMaximum(int maximum);
    void Show(int position, const QString& path, const QString& count, const QString& percent);

    CElidedPathLabel* Name() const { return m_name; }
    QProgressBar* Bar() const { return m_bar; }
    QLabel* Count() const { return m_count; }
    QLabel* Percent() const { return m_percent; }

private:
    CElidedPathLabel* m_name;
    QProgressBar* m_bar;
    QLabel* m_count;
    QLabel* m_percent;
};
