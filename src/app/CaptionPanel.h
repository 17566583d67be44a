#pragma once
// A raised panel that shows a caption and reports clicks on itself, so a check box
// placed on it can be toggled by clicking anywhere on the strip.

#include <QCheckBox>
#include <QFrame>
#include <QString>

class TCaptionPanel : public QFrame {
    Q_OBJECT
public:
    explicit TCaptionPanel(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return caption; }
    QSize sizeHint() const override;

signals:
    // A left-button press and release on the panel itself (not on a child control).
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption;
    bool pressed = false;
};

// A check box that shows only its box. It keeps its caption as its text (for
// accessibility), while the panel it sits on shows the visible caption next to it.
class TPanelCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TPanelCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};
