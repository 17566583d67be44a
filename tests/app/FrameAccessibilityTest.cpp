// What a screen reader reads from the main window: the status bar's panels.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include "app/StatusPanels.h"
#include "FrameTestSupport.h"

namespace {

class FrameAccessibility : public FrameWindowFixture {};

// Each of the four panels must report a fixed accessible name and must not be reported as
// invisible. Its accessible value must track Text(), both at start and after SetText. Each panel
// gets a different text (7 to 10), so a value left over from an earlier panel cannot pass.
TEST_F(FrameAccessibility, StatusPanelsHaveNamesAndValuesThatFollowTheirText) {
    TForm1& f = MakeForm();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    const char* names[] = {"Состояние связи", "Индикатор связи", "Ошибки связи", "Устройство"};
    ASSERT_EQ(f.SB1->PanelCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TStatusPanel* panel = f.SB1->Panel(i);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(panel);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(names[i]));
        EXPECT_FALSE(iface->state().invisible);
        EXPECT_EQ(iface->text(QAccessible::Value), panel->Text());

        const QString shown = QStringLiteral("Ошибки связи: %1").arg(i + 7);
        panel->SetText(shown);
        EXPECT_EQ(iface->text(QAccessible::Value), shown);
    }
}

}  // namespace
