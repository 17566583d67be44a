/*
 * Builds the status bar's panels from a layout list and paints them: text panels draw their own
 * text inset from the edges, owner-drawn panels hand their painter to the bar's OnDrawPanel
 * handler. A factory installed once per process makes each panel appear to assistive technology as
 * static text whose value is the panel's current text, and SetText announces every change of that
 * value.
 */
#include "app/StatusPanels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {
// Text panels keep their text clear of the panel's edges.
constexpr int TextMargin = 3;

// A panel reads as a labelled text: its accessible name says what it is, its value is
// the text it paints.
class TStatusPanelAccessible : public QAccessibleWidget {
public:
    explicit TStatusPanelAccessible(TStatusPanel* panel)
        : QAccessibleWidget(panel, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        // Only the Value role is answered here; the name and every other role come from the
        // widget, so the accessible name set in the constructor still applies.
        if (t == QAccessible::Value) return static_cast<TStatusPanel*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

// Qt asks each installed factory by class name; returning nullptr for any other class leaves it to
// other factories or the default interface, and the isWidgetType check guards the static_cast.
QAccessibleInterface* StatusPanelAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("TStatusPanel") && object && object->isWidgetType())
        return new TStatusPanelAccessible(static_cast<TStatusPanel*>(object));
    return nullptr;
}
}  // namespace

TStatusPanel::TStatusPanel(TStatusPanels* bar, int index, TStatusPanelStyle style, int width,
                           Qt::Alignment alignment, const QString& accessibleName)
    : QWidget(bar), bar(bar), index(index), style(style), panelWidth(width), alignment(alignment) {
    // The function-local static runs the lambda once, on the first panel built, so the factory is
    // installed only once however many panels or bars exist.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(StatusPanelAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("SB1_Panel%1").arg(index));
    setAccessibleName(accessibleName);
}

void TStatusPanel::SetText(const QString& value) {
    // Equal text returns early, so an unchanged value causes neither a repaint nor an
    // accessibility event.
    if (value == text) return;
    text = value;
    update();
    // The value-change event is built and sent only while an assistive client is active.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, text);
        QAccessible::updateAccessibility(&event);
    }
}

void TStatusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An owner-drawn panel with no handler set paints nothing of its own.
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
        auto* panel = new TStatusPanel(this, i, layout.Style, layout.Width, layout.Alignment,
                                       layout.AccessibleName);
        // Only the last panel gets a minimum width and stretch 1, so it takes the rest of the bar;
        // with widths 100, 80 and 200, panels 0 and 1 stay exactly 100 and 80 wide, and panel 2 is
        // at least 200 and grows.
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
