#include "app/StatusPanels.h"

#include <QPainter>

namespace {
// Text panels keep their text clear of the panel's edges.
constexpr int TextMargin = 3;
}  // namespace

TStatusPanel::TStatusPanel(TStatusPanels* bar, int index, TStatusPanelStyle style, int width,
                           Qt::Alignment alignment)
    : QWidget(bar), bar(bar), index(index), style(style), panelWidth(width), alignment(alignment) {
    setObjectName(QStringLiteral("SB1_Panel%1").arg(index));
}

void TStatusPanel::SetText(const QString& value) {
    if (value == text) return;
    text = value;
    update();
}

void TStatusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (style == psOwnerDraw) {
        if (bar->OnDrawPanel) bar->OnDrawPanel(*bar, *this, painter, rect());
        return;
    }
    const QRect area = rect().adjusted(TextMargin, 0, -TextMargin, 0);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, text);
}

TStatusPanels::TStatusPanels(const QList<TPanelLayout>& layouts, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (int i = 0; i < layouts.size(); ++i) {
        const TPanelLayout& layout = layouts[i];
        auto* panel = new TStatusPanel(this, i, layout.Style, layout.Width, layout.Alignment);
        const bool last = i == layouts.size() - 1;
        if (last) {
            panel->setMinimumWidth(layout.Width);
        } else {
            panel->setFixedWidth(layout.Width);
        }
        panel->setMinimumHeight(18);
        addWidget(panel, last ? 1 : 0);
        panels.append(panel);
    }
}
