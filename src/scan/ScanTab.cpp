/*
 * Builds the scan tab's widgets, connects the settings controls to the handlers that recompute the
 * X step and the scan time estimate, and moves the settings between the controls and the scan
 * settings file in the config folder. The constructor builds the widgets, connects the signals,
 * shows the defaults, then loads the file. Each handler reads the controls through Fields(),
 * passes them to CalcStepX or CalcMinTime, and stores the result in Scan and in a label.
 * ShowConfig and ConfigFromControls are the two directions of one round trip through TScanConfig,
 * and styleIndex rides along for the frame.
 */
#include "scan/ScanTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Global.h"
#include "core/Messages.h"
#include "core/Paths.h"
#include "scan/CncProgram.h"

namespace {

// Object name for the tests, accessible name for assistive tools: the caption without
// its colon where the control has no text of its own.
template <typename W>
W* Named(W* widget, const char* name, const QString& accessible) {
    // The object name is the one the tests look up; the accessible name drops one trailing colon,
    // so the caption "Размер X:" gives "Размер X".
    widget->setObjectName(QLatin1String(name));
    QString text = accessible;
    if (text.endsWith(u':')) text.chop(1);
    widget->setAccessibleName(text);
    return widget;
}

// Same maximum width as MakeSpin, so edits and spin boxes line up in the settings column.
QLineEdit* MakeEdit() {
    auto* edit = new QLineEdit;
    edit->setMaximumWidth(110);
    return edit;
}

// The range starts at 1, so a divider or speed of 0 cannot be entered; setValue(0) from a stored
// file shows 1.
QSpinBox* MakeSpin(int max) {
    auto* spin = new QSpinBox;
    spin->setRange(1, max);
    spin->setMaximumWidth(110);
    return spin;
}

// A row of a settings grid: the caption on the left, the control, named after it, on
// the right.
template <typename W>
W* AddRow(QGridLayout* grid, const char* name, const QString& caption, W* control) {
    // Each call appends a row below the rows already in the grid, so rows appear in call order.
    const int row = grid->rowCount();
    auto* label = new QLabel(caption);
    // The buddy lets the caption's focus go to the control it names.
    label->setBuddy(control);
    grid->addWidget(label, row, 0);
    grid->addWidget(Named(control, name, caption), row, 1);
    return control;
}

// Items are stored and passed on by index, not by letter, through the axis combo boxes, so their
// order must stay as it is.
const QStringList AxisItems = {"X", "Y", "Z", "A", "B", "C"};

}  // namespace

// An empty ConfigDir falls back to ConfigDir(), and an empty clock to SteadyClockSeconds.
TScanTab::TScanTab(TOptions options, QWidget* parent)
    : QWidget(parent),
      configDir(options.ConfigDir.isEmpty() ? ConfigDir() : options.ConfigDir),
      progress(options.Clock ? options.Clock : SteadyClockSeconds) {
    setObjectName(QStringLiteral("ScanTab"));
    auto* tab = new QHBoxLayout(this);
    tab->setContentsMargins(0, 0, 0, 0);
    auto* left = Named(new QWidget(this), "P_ScanLeft", QStringLiteral("Сканирование"));
    // Fixed width: the right-hand view column takes all the width that is left.
    left->setFixedWidth(LeftPartWidth);
    BuildLeftPart(left);
    tab->addWidget(left);
    // Stretch 1 gives ViewArea all spare width; the column stays empty until the frame adds the 3D
    // view.
    ViewArea = new QVBoxLayout;
    ViewArea->setSpacing(2);
    tab->addLayout(ViewArea, 1);

    // The program's own dialog, not the desktop's: filters behave the same everywhere.
    SD2 = Named(new QFileDialog(this), "SD2", QStringLiteral("Сохранить УП"));
    SD2->setOption(QFileDialog::DontUseNativeDialog);
    SD2->setAcceptMode(QFileDialog::AcceptSave);
    SD2->setFileMode(QFileDialog::AnyFile);

    // Connected before the settings are shown, so the texts set by ShowConfig already recompute
    // the step and the time.
    Connect();
    // The defaults stay shown when even the default file cannot be written.
    ShowConfig(TScanConfig{});
    LoadScanConfig();
    // Called again explicitly because a spin box emits valueChanged only when its value actually
    // changes, so loading values equal to the current ones would leave the figures uncomputed.
    UpdateSTEPX();
    MinTimeScanCalc();
}

void TScanTab::BuildLeftPart(QWidget* left) {
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    // PC_3D takes stretch 1 in the column; the object sizes, info line and progress bar keep their
    // natural heights below it.
    PC_3D = Named(new QTabWidget(left), "PC_3D", QStringLiteral("Страницы сканирования"));
    TS_ConfigAndScan = BuildSettingsPage();
    PC_3D->addTab(TS_ConfigAndScan, QStringLiteral("Настройка и сканирование"));
    TS_FilterData = Named(new QWidget, "TS_FilterData", QStringLiteral("Обработка данных"));
    // Left empty here; the processing page's controls are added to this layout from outside.
    FilterDataLayout = new QVBoxLayout(TS_FilterData);
    PC_3D->addTab(TS_FilterData, QStringLiteral("Обработка данных"));
    column->addWidget(PC_3D, 1);

    GB_ObjectParams = Named(new QGroupBox(QStringLiteral("Параметры объекта:"), left),
                            "GB_ObjectParams", QStringLiteral("Параметры объекта"));
    auto* sizes = new QGridLayout(GB_ObjectParams);
    sizes->setVerticalSpacing(2);
    Label52 = AddRow(sizes, "Label52", QStringLiteral("Размер X:"), new QLabel);
    Label53 = AddRow(sizes, "Label53", QStringLiteral("Размер Y:"), new QLabel);
    Label54 = AddRow(sizes, "Label54", QStringLiteral("Размер Z:"), new QLabel);
    sizes->setColumnStretch(1, 1);
    column->addWidget(GB_ObjectParams);

    P_Info = Named(new QLabel(left), "P_Info", QStringLiteral("Состояние"));
    P_Info->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    P_Info->setMinimumHeight(20);
    column->addWidget(P_Info);
    PB1 = Named(new QProgressBar(left), "PB1", QStringLiteral("Ход выполнения"));
    PB1->setTextVisible(false);
    // UpdateScanProgress hands PB1's maximum to the progress logic, so this 0..100 range is the
    // scale its positions use.
    PB1->setRange(0, 100);
    PB1->setValue(0);
    column->addWidget(PB1);
}

QWidget* TScanTab::BuildSettingsPage() {
    auto* page = Named(new QWidget, "TS_ConfigAndScan", QStringLiteral("Настройка и сканирование"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);

    GB_ConfigScan = Named(new QGroupBox(QStringLiteral("Настройка параметров сканирования:"), page),
                          "GB_ConfigScan", QStringLiteral("Настройка параметров сканирования"));
    auto* grid = new QGridLayout(GB_ConfigScan);
    grid->setVerticalSpacing(3);
    // The divider's 16-bit field in the settings file holds at most 65535.
    SE_DivX =
        AddRow(grid, "SE_DivX", QStringLiteral("Ось X (делитель импульсов):"), MakeSpin(65535));
    Label40 = AddRow(grid, "Label40", QStringLiteral("Факт. шаг сканирования (мм):"), new QLabel);
    E_Y_step =
        AddRow(grid, "E_Y_step", QStringLiteral("Ось Y (шаг сканирования в мм):"), MakeEdit());
    E_L_Scan_X =
        AddRow(grid, "E_L_Scan_X", QStringLiteral("Длина сканирования по X (мм):"), MakeEdit());
    E_L_Scan_Y =
        AddRow(grid, "E_L_Scan_Y", QStringLiteral("Длина сканирования по Y (мм):"), MakeEdit());
    // The speed is also cast to uint16_t in ConfigFromControls, so this maximum keeps it in range.
    SE_ScanSpeed =
        AddRow(grid, "SE_ScanSpeed", QStringLiteral("Скорость сканир. (мм/мин):"), MakeSpin(65535));

    auto invert = [](const char* name, const QString& caption) {
        return Named(new QCheckBox(caption), name, caption);
    };
    CB_Invert_Axes_X = invert("CB_Invert_Axes_X", QStringLiteral("Инверсия оси X"));
    CB_Invert_Axes_Y = invert("CB_Invert_Axes_Y", QStringLiteral("Инверсия оси Y"));
    CB_Invert_Axes_Z = invert("CB_Invert_Axes_Z", QStringLiteral("Инверсия оси Z"));
    auto* inverts = new QVBoxLayout;
    inverts->setSpacing(1);
    for (QCheckBox* box : {CB_Invert_Axes_X, CB_Invert_Axes_Y, CB_Invert_Axes_Z})
        inverts->addWidget(box);
    int row = grid->rowCount();
    // The three check boxes span both grid columns as one block.
    grid->addLayout(inverts, row, 0, 1, 2);

    row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Минимальное время сканирования:")), row, 0, 1, 2);
    P_MinTimeScan =
        Named(new QLabel, "P_MinTimeScan", QStringLiteral("Минимальное время сканирования"));
    P_MinTimeScan->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    P_MinTimeScan->setAlignment(Qt::AlignCenter);
    P_MinTimeScan->setMinimumHeight(22);
    // The time label sits on the row below its caption; the buttons follow on row + 2, and
    // Label51's AddRow lands after them.
    grid->addWidget(P_MinTimeScan, row + 1, 0, 1, 2);

    B_CreateCNCProgramm = Named(new QPushButton(QStringLiteral("Создать УП")),
                                "B_CreateCNCProgramm", QStringLiteral("Создать УП"));
    SB_Record = Named(new QPushButton(QStringLiteral("Сканирование")), "SB_Record",
                      QStringLiteral("Сканирование"));
    // Checkable, so the scan button stays down while it is on.
    SB_Record->setCheckable(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_CreateCNCProgramm);
    buttons->addWidget(SB_Record);
    grid->addLayout(buttons, row + 2, 0, 1, 2);

    // Starts at "0"; UpdateScanProgress writes the recorded line count here.
    Label51 =
        AddRow(grid, "Label51", QStringLiteral("Кол-во строк:"), new QLabel(QStringLiteral("0")));
    layout->addWidget(GB_ConfigScan);

    // GroupBox1 exists only after this call, so it must run before the layout adds it.
    BuildSettingsGroup(page);
    layout->addWidget(GroupBox1);
    layout->addStretch(1);
    return page;
}

void TScanTab::BuildSettingsGroup(QWidget* page) {
    // The check box is the group's title line, above the frame's layout; the body below
    // it collapses.
    GroupBox1 =
        Named(new QGroupBox(page), "GroupBox1", QStringLiteral("Настройка подключения датчика"));
    auto* group = new QVBoxLayout(GroupBox1);
    // The check box is not in the layout, so the top margin equal to the collapsed height keeps
    // the body below the check box's line.
    group->setContentsMargins(6, SettingsCollapsedHeight, 6, 4);
    CB_Settings = Named(new QCheckBox(QStringLiteral("Настройка подключения датчика:"), GroupBox1),
                        "CB_Settings", QStringLiteral("Настройка подключения датчика:"));
    CB_Settings->move(6, 0);
    // The check box's height is the collapsed height, so a collapsed group shows exactly its title
    // line.
    CB_Settings->resize(CB_Settings->sizeHint().width(), SettingsCollapsedHeight);

    P_SettingsBody = Named(new QWidget, "P_SettingsBody", QStringLiteral("Подключение датчика"));
    auto* body = new QGridLayout(P_SettingsBody);
    body->setContentsMargins(0, 2, 0, 0);
    body->setVerticalSpacing(2);
    RG_SignalControl = Named(new QGroupBox(QStringLiteral("Сигналы управления:")),
                             "RG_SignalControl", QStringLiteral("Сигналы управления:"));
    auto* signal = new QHBoxLayout(RG_SignalControl);
    signal->setContentsMargins(6, 2, 6, 2);
    CB_ControlSignal =
        Named(new QComboBox, "CB_ControlSignal", QStringLiteral("Сигналы управления"));
    // The index of the chosen item is what ConfigFromControls stores, so the item order must stay.
    CB_ControlSignal->addItems({QStringLiteral("DIR/STEP"), QStringLiteral("Энкодер A/B")});
    signal->addWidget(CB_ControlSignal);
    body->addWidget(RG_SignalControl, 0, 0, 1, 2);

    E_X_CntStpOn1mm =
        AddRow(body, "E_X_CntStpOn1mm", QStringLiteral("Ось X (кол. имп. на 1 мм):"), MakeEdit());
    auto axes = [] {
        auto* box = new QComboBox;
        box->addItems(AxisItems);
        return box;
    };
    CB_AxesX = AddRow(body, "CB_AxesX", QStringLiteral("Привязка оси датчика по X:"), axes());
    CB_AxesY = AddRow(body, "CB_AxesY", QStringLiteral("Привязка оси датчика по Y:"), axes());
    E_NC_FileExt = AddRow(body, "E_NC_FileExt", QStringLiteral("Расширение файла УП:"), MakeEdit());
    // What the settings file can hold: a longer one would not come back.
    E_NC_FileExt->setMaxLength(NcFileExtMaxLength);
    group->addWidget(P_SettingsBody);
    group->addStretch(1);
    // Starts expanded; ShowConfig then applies the stored flag through CB_SettingsClick.
    GroupBox1->setFixedHeight(SettingsExpandedHeight);
}

void TScanTab::Connect() {
    // The divider feeds both the step and the time estimate, so it goes through SE_DivXChange,
    // which updates both in that order.
    connect(SE_DivX, &QSpinBox::valueChanged, this, &TScanTab::SE_DivXChange);
    connect(E_X_CntStpOn1mm, &QLineEdit::textChanged, this, &TScanTab::UpdateSTEPX);
    for (QLineEdit* edit : {E_Y_step, E_L_Scan_X, E_L_Scan_Y})
        connect(edit, &QLineEdit::textChanged, this, &TScanTab::MinTimeScanCalc);
    connect(SE_ScanSpeed, &QSpinBox::valueChanged, this, &TScanTab::MinTimeScanCalc);
    // toggled fires only on a change, which is why ShowConfig calls CB_SettingsClick itself.
    connect(CB_Settings, &QCheckBox::toggled, this, &TScanTab::CB_SettingsClick);
    connect(B_CreateCNCProgramm, &QPushButton::clicked, this, &TScanTab::B_CreateCNCProgrammClick);
}

// Spin boxes give both their text and their value, so the calculations can reject a text holding a
// decimal separator even when the value parsed.
TScanFields TScanTab::Fields() const {
    TScanFields f;
    f.PulsesPerMm = E_X_CntStpOn1mm->text();
    f.DivXText = SE_DivX->text();
    f.DivX = SE_DivX->value();
    f.YStep = E_Y_step->text();
    f.LengthX = E_L_Scan_X->text();
    f.LengthY = E_L_Scan_Y->text();
    f.ScanSpeedText = SE_ScanSpeed->text();
    f.ScanSpeed = SE_ScanSpeed->value();
    return f;
}

void TScanTab::UpdateSTEPX() {
    const TStepXFigure step = CalcStepX(Fields());
    // StepX becomes 0 when the step cannot be computed, and Label40 shows the placeholder text.
    Scan.StepX = step.StepX;
    Label40->setText(step.Text);
}

void TScanTab::MinTimeScanCalc() {
    const TMinTimeFigure time = CalcMinTime(Fields());
    // When no time per line can be computed, SecPerLine keeps its earlier value; only the label
    // changes.
    if (time.SecPerLineSet) Scan.SecPerLine = time.SecPerLine;
    P_MinTimeScan->setText(time.Text);
}

void TScanTab::SE_DivXChange() {
    // Step first: the time estimate is computed from the same fields after the step is stored.
    UpdateSTEPX();
    MinTimeScanCalc();
}

void TScanTab::CB_SettingsClick() {
    const bool expanded = CB_Settings->isChecked();
    P_SettingsBody->setVisible(expanded);
    // Heights must match the constants used when building the group, or the body would be clipped
    // or leave a gap.
    GroupBox1->setFixedHeight(expanded ? SettingsExpandedHeight : SettingsCollapsedHeight);
}

void TScanTab::B_CreateCNCProgrammClick() {
    TCncSettings settings;
    // Invalid settings stop here with MsgText[6], before the dialog opens.
    if (!CncSettingsFrom(Fields(), CB_AxesX->currentIndex(), CB_AxesY->currentIndex(), settings)) {
        ShowWarningBox(MsgText[6]);
        return;
    }
    const QString ext = E_NC_FileExt->text();
    // The filter and default suffix come from the extension edit, so the dialog appends that
    // extension to a bare name.
    SD2->setNameFilters({CncFileNameFilter(ext)});
    SD2->setDefaultSuffix(ext);
    if (SD2->exec() != QDialog::Accepted) return;
    const QStringList files = SD2->selectedFiles();
    if (files.isEmpty()) return;
    // A failed write shows the same MsgText[27] warning used when the config file cannot be
    // written.
    if (!WriteCncProgramFile(files.first(), settings)) ShowWarningBox(MsgText[27]);
}

void TScanTab::UpdateScanProgress(int64_t lines) {
    // The current bar value and maximum go in with the line count and SecPerLine; the returned
    // position and remaining seconds are shown as they come.
    const TProgressStep step =
        progress.Update(lines, PB1->value(), PB1->maximum(), Scan.SecPerLine);
    PB1->setValue(int(step.Position));
    Label51->setText(QString::number(lines));
    P_Info->setText(QStringLiteral("Осталось:  ") + ScanTimeText(step.Remaining));
}

// The path depends only on configDir, fixed in the constructor.
QString TScanTab::ScanConfigPath() const { return ScanConfigFilePath(configDir); }

void TScanTab::LoadScanConfig() {
    TScanConfig config;
    // A file that is missing or does not read is replaced by the defaults.
    if (ReadScanConfigFile(ScanConfigPath(), config))
        ShowConfig(config);
    else
        WriteDefaultScanConfig();
}

void TScanTab::WriteDefaultScanConfig() {
    // On a failed write the controls keep what they showed, the defaults set by the constructor.
    if (!WriteScanConfigFile(ScanConfigPath(), TScanConfig{})) {
        ShowWarningBox(MsgText[27]);
        return;
    }
    // Read back once, not through LoadScanConfig: a file that never reads back must not
    // start an endless round of rewrites.
    TScanConfig config;
    if (ReadScanConfigFile(ScanConfigPath(), config)) ShowConfig(config);
}

void TScanTab::SaveScanConfig() {
    // Writes whatever the controls hold, including texts that do not parse, which are stored as 0.
    if (!WriteScanConfigFile(ScanConfigPath(), ConfigFromControls())) ShowWarningBox(MsgText[27]);
}

void TScanTab::ShowConfig(const TScanConfig& c) {
    E_X_CntStpOn1mm->setText(SettingText(c.PulsesPerMm));
    // setValue clamps to the spin box range 1..65535, so a stored 0 shows as 1.
    SE_DivX->setValue(c.DivX);
    E_Y_step->setText(SettingText(c.YStep));
    E_L_Scan_X->setText(SettingText(c.LengthX));
    E_L_Scan_Y->setText(SettingText(c.LengthY));
    CB_AxesX->setCurrentIndex(c.AxisX);
    CB_AxesY->setCurrentIndex(c.AxisY);
    SE_ScanSpeed->setValue(c.ScanSpeed);
    E_NC_FileExt->setText(c.NcFileExt);
    CB_Settings->setChecked(c.SettingsExpanded);
    // Called explicitly because setChecked emits toggled only when the state changes, and the
    // group height must follow the stored flag either way.
    CB_SettingsClick();
    CB_ControlSignal->setCurrentIndex(c.ControlSignal);
    CB_Invert_Axes_X->setChecked(c.InvertX);
    CB_Invert_Axes_Y->setChecked(c.InvertY);
    CB_Invert_Axes_Z->setChecked(c.InvertZ);
    // Kept only for the frame, which reads it through StyleIndex(); no control here shows it.
    styleIndex = c.StyleIndex;
}

TScanConfig TScanTab::ConfigFromControls() const {
    // A text that does not parse is stored as 0, as the next start then shows it.
    auto number = [](const QLineEdit* edit) {
        bool failed = false;
        // The failure flag is ignored: the value StrToFloatSafe returns on failure is stored.
        return StrToFloatSafe(edit->text(), failed);
    };
    TScanConfig c;
    c.PulsesPerMm = number(E_X_CntStpOn1mm);
    // The spin box maximum of 65535 keeps this cast from wrapping.
    c.DivX = uint16_t(SE_DivX->value());
    c.YStep = number(E_Y_step);
    c.LengthX = number(E_L_Scan_X);
    c.LengthY = number(E_L_Scan_Y);
    // An index of -1 (no selection) is kept in the field's low bits.
    c.AxisX = uint8_t(CB_AxesX->currentIndex());
    c.AxisY = uint8_t(CB_AxesY->currentIndex());
    c.ScanSpeed = uint16_t(SE_ScanSpeed->value());
    c.NcFileExt = E_NC_FileExt->text();
    c.SettingsExpanded = CB_Settings->isChecked();
    // Stored as an index, like the axis choices, so -1 is cast the same way.
    c.ControlSignal = uint8_t(CB_ControlSignal->currentIndex());
    c.InvertX = CB_Invert_Axes_X->isChecked();
    c.InvertY = CB_Invert_Axes_Y->isChecked();
    c.InvertZ = CB_Invert_Axes_Z->isChecked();
    // Whatever SetStyleIndex set last, or the value read from the file.
    c.StyleIndex = styleIndex;
    return c;
}
