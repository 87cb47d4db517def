#pragma once

#include <QWidget>

class QComboBox;

// The address bar's band in the rebar: the "Address" label and the
// address combo. The browser's address bar is set into it.
class CAddressBarBand : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kId = 59397;
    explicit CAddressBarBand(QWidget* parent = nullptr);

    // Replaces the combo by the browser's address bar (taken over).
    void SetContent(QWidget* content);
    QWidget* Content() const { return m_content; }
    QString Text() const;

private:
    QWidget* m_content = nullptr;
};
