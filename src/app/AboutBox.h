#pragma once
// The About box: picture, product, version, rights holder, comment and a web link.

#include <QDialog>
#include <QLabel>
#include <QUrl>
#include <functional>

class QPushButton;

// A label that behaves like a web link: hand cursor, underlined while hovered, opens
// its address on a click.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(const QUrl& url, QWidget* parent = nullptr);

    QUrl Url() const { return url; }
    // Opens the address; the system's default browser unless replaced (tests do).
    std::function<bool(const QUrl&)> OpenUrl;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetUnderline(bool on);

    QUrl url;
    bool pressed = false;
};

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Copyright;
    QLabel* Comments;
    TLinkLabel* L_WebLink;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};
