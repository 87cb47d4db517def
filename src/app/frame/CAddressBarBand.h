#pragma once

#include <QPointer>
#include <QWidget>

#include "browser/CAddressBar.h"
class QComboBox;

// The address bar's band in the rebar. Until the browser's address bar
// is set into it, it shows the "Address" label and an empty combo.
class CAddressBarBand : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kId = 59397;
    explicit CAddressBarBand(QWidget* parent = nullptr);

    // Replaces the placeholder by the browser's address bar, which brings
    // its own label.
    void SetAddressBar(CAddressBar* bar);
    CAddressBar* AddressBar() const { return m_addressBar; }
    QWidget* Content() const { return m_content; }
    QString Text() const;

    // As wide as the window: the band takes what its row leaves over.
    QSize sizeHint() const override;

private:
    QPointer<QWidget> m_content;
    QPointer<CAddressBar> m_addressBar;
};
