/*
 * A QTabWidget whose tab bar reports every tab as tabWidth wide at the style's normal height.
 * Because the minimum hint equals that size, tabs never shrink. Long titles are elided at the
 * right, and the tabs do not stretch to fill the bar.
 */
#pragma once
// A tab widget whose tabs all have the same fixed width.

#include <QTabBar>
#include <QTabWidget>

class TFixedWidthTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TFixedWidthTabBar(int tabWidth, QWidget* parent = nullptr)
        : QTabBar(parent), tabWidth(tabWidth) {}
    int TabWidth() const { return tabWidth; }

protected:
    QSize tabSizeHint(int index) const override {
        return {tabWidth, QTabBar::tabSizeHint(index).height()};
    }
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }

private:
    int tabWidth;
};

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(int tabWidth, QWidget* parent = nullptr) : QTabWidget(parent) {
        auto* bar = new TFixedWidthTabBar(tabWidth, this);
        bar->setElideMode(Qt::ElideRight);
        bar->setExpanding(false);
        setTabBar(bar);
    }
};
