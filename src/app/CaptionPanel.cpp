/*
 * Paints a raised panel with a left-aligned, vertically centred caption and turns a left-button
 * press and release inside it into a Click signal. A companion check box draws only its indicator,
 * sized to the style's indicator rectangle plus a margin. The press flag links the press and
 * release handlers.
 */
#include "app/CaptionPanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {
constexpr int CaptionIndent = 4;
}  // namespace

TCaptionPanel::TCaptionPanel(const QString& caption, QWidget* parent)
    : QFrame(parent), caption(caption) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

QSize TCaptionPanel::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    // Caption advance plus the indent and frame on both sides; a 100-pixel caption with frame
    // width 1 gives 100 + 8 + 2 = 110 wide, and the height is the font height plus 8.
    return {fm.horizontalAdvance(caption) + 2 * CaptionIndent + 2 * frameWidth(), fm.height() + 8};
}

void TCaptionPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect().adjusted(CaptionIndent, 0, -CaptionIndent, 0);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
}

void TCaptionPanel::mousePressEvent(QMouseEvent* event) {
    pressed = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

void TCaptionPanel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that leaves the panel and is released outside it does not count, and a right press
    // never arms the flag.
    const bool click = pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed = false;
    QFrame::mouseReleaseEvent(event);
    if (click) emit Click();
}

#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

TPanelCheckBox::TPanelCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TPanelCheckBox::sizeHint() const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    const QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // std::max keeps the hint at least 3 by 3 even if the style reports an empty indicator
    // rectangle.
    return {std::max(box.width(), 1) + 2, std::max(box.height(), 1) + 2};
}

void TPanelCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With no text or icon, CE_CheckBox draws the indicator alone, while the check box still holds
    // its caption as text.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_CheckBox, option);
}
