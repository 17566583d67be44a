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
    pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click && OpenUrl) OpenUrl(url);
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе..."));
    setModal(true);

    auto named = [this](QLabel* label, const char* name) {
        label->setObjectName(QLatin1String(name));
        label->setParent(this);
        return label;
    };
    ProgramIcon = named(new QLabel, "ProgramIcon");
    ProgramIcon->setPixmap(DrawAboutPicture(96));
    ProgramIcon->setFixedSize(100, 100);
    ProgramIcon->setAlignment(Qt::AlignCenter);
    ProgramIcon->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    ProductName = named(new QLabel(QStringLiteral("Программа: DId") + QStringLiteral(" (x64)")),
                        "ProductName");
    Version = named(new QLabel(QStringLiteral("Версия: 3.0.8b")), "Version");
    Copyright =
        named(new QLabel(QStringLiteral("© Sondrel contributors, GPL-3.0-or-later")), "Copyright");
    Comments =
        named(new QLabel(QStringLiteral("Комментарий: Программа предназначена для работы "
                                        "с триангуляционными лазерными датчиками серии: DId")),
              "Comments");
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    L_WebLink = new TLinkLabel(ProjectAddress, this);
    L_WebLink->setObjectName(QStringLiteral("L_WebLink"));

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setFixedWidth(80);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addWidget(Copyright);
    texts->addStretch(1);

    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(ProgramIcon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(top);
    panelLayout->addWidget(Comments);
    panelLayout->addWidget(L_WebLink, 0, Qt::AlignLeft);

    auto* root = new QVBoxLayout(this);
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
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
