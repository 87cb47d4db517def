#include "controls/dialogs/CMessageBox.h"

#include "controls/dialogs/CCheckMessageBox.h"
#include "controls/dialogs/CPromptRunner.h"

#include <QLabel>
#include <QMessageBox>
#include <QStringList>

namespace {

CMessageBox::Responder& responder()
{
    static CMessageBox::Responder instance;
    return instance;
}

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQt(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case MessageButtons::Ok: break;
    }
    return QMessageBox::Ok;
}

MessageResult fromQt(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return MessageResult::Ok;
    case QMessageBox::Cancel: return MessageResult::Cancel;
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    case QMessageBox::Retry: return MessageResult::Retry;
    default: return MessageResult::Failed;
    }
}

// A line longer than this is shown shortened in its middle: a name of a
// megabyte would make a box no screen holds.
constexpr qsizetype kLongestLine = 300;

QString shortenedLine(const QString& line)
{
    if (line.size() <= kLongestLine)
        return line;
    qsizetype head = kLongestLine / 2;
    qsizetype tail = line.size() - kLongestLine / 2;
    // A character of two code units is never cut in half.
    if (line.at(head).isLowSurrogate())
        --head;
    if (line.at(tail).isLowSurrogate())
        ++tail;
    return line.left(head) + QChar(0x2026) + line.mid(tail);
}

bool& quitting()
{
    static bool instance = false;
    return instance;
}

// The answer of a box closed with Escape.
MessageResult escapeResult(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok: return MessageResult::Ok;
    case MessageButtons::YesNo: return MessageResult::No;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel: break;
    }
    return MessageResult::Cancel;
}

// A short text under a long caption: the box keeps the caption whole. The
// text's room is made as wide as the caption and four lines more, which
// with the icon's column leaves room for the title bar's icon and buttons.
// A text wider than that is left alone: a minimum width would stand for
// the text's own, and the box would be made that narrow, cutting it off.
void keepCaptionWhole(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label)
        return;
    const QFontMetrics metrics(box.font());
    const int captionRoom = metrics.horizontalAdvance(box.windowTitle()) + 4 * metrics.height();
    if (label->sizeHint().width() < captionRoom)
        label->setMinimumWidth(captionRoom);
}

} // namespace

MessageReply CMessageBox::Show(QWidget* owner, const MessageRequest& request)
{
    if (quitting()) {
        MessageReply reply;
        reply.result = escapeResult(request.buttons);
        return reply;
    }
    if (responder())
        return responder()(request);
    MessageReply reply;
    const QString text = ShortenedText(request.text);
    if (request.checkBoxText.isEmpty()) {
        QMessageBox box(toQt(request.icon), request.caption, text, toQt(request.buttons), owner);
        keepCaptionWhole(box);
        reply.result = fromQt(static_cast<QMessageBox::StandardButton>(CPromptRunner::Exec(box)));
        return reply;
    }
    CCheckMessageBox box(owner);
    box.SetCheckBoxTexts(request.checkBoxText, request.checkBoxText);
    box.SetCheck(request.checked);
    reply.result = fromQt(box.Show(text, toQt(request.icon), toQt(request.buttons), request.caption));
    reply.checked = box.IsChecked();
    return reply;
}

void CMessageBox::Show(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon)
{
    MessageRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = icon;
    Show(owner, request);
}

QString CMessageBox::ShortenedText(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = shortenedLine(line);
    return lines.join(QLatin1Char('\n'));
}

void CMessageBox::SetQuitting(bool on)
{
    quitting() = on;
}

bool CMessageBox::IsQuitting()
{
    return quitting();
}

void CMessageBox::SetResponderForTesting(Responder newResponder)
{
    responder() = std::move(newResponder);
}
