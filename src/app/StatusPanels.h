#pragma once
// The main window's status bar: a row of fixed-width panels. Text panels paint their
// own text; owner-drawn panels call the bar's OnDrawPanel handler to paint themselves.
// Each panel shows on the accessibility bus under its own name, with its text as value,
// since a painted panel is otherwise an unnamed filler to a screen reader.

#include <QList>
#include <QStatusBar>
#include <QString>
#include <functional>

class QPainter;
class TStatusPanels;

enum TStatusPanelStyle {
    psText,
    psOwnerDraw,
};

class TStatusPanel : public QWidget {
    Q_OBJECT
public:
    TStatusPanel(TStatusPanels* bar, int index, TStatusPanelStyle style, int width,
                 Qt::Alignment alignment, const QString& accessibleName);

    int Index() const { return index; }
    TStatusPanelStyle Style() const { return style; }
    // The width the panel was given; the last panel may grow beyond it.
    int PanelWidth() const { return panelWidth; }
    QString Text() const { return text; }
    // Repaints the panel and tells assistive technology when the text changes.
    void SetText(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TStatusPanels* bar;
    int index;
    TStatusPanelStyle style;
    int panelWidth;
    Qt::Alignment alignment;
    QString text;
};

class TStatusPanels : public QStatusBar {
    Q_OBJECT
public:
    struct TPanelLayout {
        TStatusPanelStyle Style;
        int Width;
        Qt::Alignment Alignment = Qt::AlignLeft;
        QString AccessibleName = {};
    };
    // Handler for owner-drawn panels: the bar, the panel and the panel's rectangle.
    using TDrawPanelHandler = std::function<void(TStatusPanels& bar, TStatusPanel& panel,
                                                 QPainter& painter, const QRect& rect)>;

    // The last panel stretches to the end of the bar, as status bars traditionally do,
    // so a long right-aligned text keeps to the right edge.
    explicit TStatusPanels(const QList<TPanelLayout>& layouts, QWidget* parent = nullptr);

    int PanelCount() const { return int(panels.size()); }
    TStatusPanel* Panel(int index) const { return panels.value(index); }

    TDrawPanelHandler OnDrawPanel;

private:
    QList<TStatusPanel*> panels;
};
