/*
 * An About dialog of fixed size: an icon, three text labels, a wrapped comment and a clickable
 * link sit in a sunken panel above an OK button that accepts the dialog. TLinkLabel shows its URL
 * in blue, underlines it while the pointer is over it, and opens it through its OpenUrl callback
 * only on a full left click inside the label. Each time the dialog is shown it centres itself on
 * its screen.
 */
#include "app/AboutBox.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/FrameImages.h"
#include "widgets/Named.h"

namespace {
const QUrl ProjectAddress(QStringLiteral("https://sondrel.example.org/"));
constexpr QSize AboutBoxSize(420, 300);
}  // namespace

TLinkLabel::TLinkLabel(const QUrl& url, QWidget* parent)
    : QLabel(url.toString(), parent), OpenUrl(&QDesktopServices::openUrl), url(url) {
    setCursor(Qt::PointingHandCursor);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(pal);
}

void TLinkLabel::SetUnderline(bool on) {
    QFont f = font();
    f.setUnderline(on);
    setFont(f);
}

void TLinkLabel::enterEvent(QEnterEvent* event) {
    SetUnderline(true);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event) {
    SetUnderline(false);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mousePressEvent(QMouseEvent* event) {
    // Only a left press arms the click; a release with no press before it opens nothing.
    pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press inside that is released at, say, (-5, 3), off the label's left edge, is not a click,
    // so dragging away cancels.
    const bool click = pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Cleared on every release, so each click needs its own press.
    pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click && OpenUrl) OpenUrl(url);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе..."));
    setModal(true);

    ProgramIcon = Named(new QLabel(this), "ProgramIcon");
    // The 96-pixel picture is centred in a 100×100 label, leaving room for its sunken frame.
    ProgramIcon->setPixmap(DrawAboutPicture(96));
    ProgramIcon->setFixedSize(100, 100);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    ProductName =
        Named(new QLabel(QStringLiteral("Программа: DId") + QStringLiteral(" (x64)"), this),
              "ProductName");
    Version = Named(new QLabel(QStringLiteral("Версия: 3.0.8b"), this), "Version");
    Copyright = Named(new QLabel(QStringLiteral("© Sondrel contributors, GPL-3.0-or-later"), this),
                      "Copyright");
    Comments =
        Named(new QLabel(QStringLiteral("Комментарий: Программа предназначена для работы "
                                        "с триангуляционными лазерными датчиками серии: DId"),
                         this),
              "Comments");
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    L_WebLink = Named(new TLinkLabel(ProjectAddress, this), "L_WebLink");

    OKButton = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
    OKButton->setDefault(true);
    OKButton->setFixedWidth(80);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addWidget(Copyright);
    // The stretch keeps the three labels at the top beside the icon.
    texts->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* panel = Named(new QFrame(this), "Panel1");
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(top);
    panelLayout->addWidget(Comments);
    panelLayout->addWidget(L_WebLink, 0, Qt::AlignLeft);

    auto* root = new QVBoxLayout(this);
    // The panel takes any spare height; the button keeps its own size.
    root->addWidget(panel, 1);
    root->addWidget(OKButton, 0, Qt::AlignHCenter);

    // Esc closes the box through QDialog's own handling.
    setFixedSize(AboutBoxSize);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, whatever the parent's position.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        // frameGeometry includes the window frame, so the whole window, title bar included, is
        // centred.
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
