/*
 * Shows the plug-in list panel: the names of the loaded modules, the author, version and
 * description of the selected one, and the save and cancel buttons. Every action is passed on to
 * TPluginHost. List row n stands for Host.Modules()[n], because ScanPlugins adds one item per
 * module in module order and FreePlugins clears the list together with the host.
 */
#include "plugins/PluginGroup.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "plugins/PluginCore.h"

namespace {

// Sets the object name and returns the same pointer, so a widget is created, named and stored in
// one expression.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}  // namespace

TPluginGroup::TPluginGroup(TPluginHost& host, QWidget* parent) : QWidget(parent), Host(host) {
    // The second letter of the caption is a Latin "c", as the users know it.
    GB_Plug = Named(new QGroupBox(QStringLiteral("Уcтановленные плагины:"), this), "GB_Plug");
    ListBox1 = Named(new QListWidget(GB_Plug), "ListBox1");
    // The list's accessible name repeats the group caption without its trailing colon.
    ListBox1->setAccessibleName(QStringLiteral("Установленные плагины"));
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);

    GB_DescPlug = Named(new QGroupBox(QStringLiteral("Описание:"), GB_Plug), "GB_DescPlug");
    auto* autorCaption = Named(new QLabel(QStringLiteral("Автор:"), GB_DescPlug), "L_AutorCaption");
    auto* verCaption = Named(new QLabel(QStringLiteral("Версия:"), GB_DescPlug), "L_VerCaption");
    L_PlugAutor = Named(new QLabel(GB_DescPlug), "L_PlugAutor");
    L_PlugVer = Named(new QLabel(GB_DescPlug), "L_PlugVer");
    L_Description = Named(new QLabel(GB_DescPlug), "L_Description");
    // Each value label takes its caption's text as its accessible name, and the description takes
    // the group's title.
    L_PlugAutor->setAccessibleName(autorCaption->text());
    L_PlugVer->setAccessibleName(verCaption->text());
    L_Description->setAccessibleName(GB_DescPlug->title());
    L_Description->setWordWrap(true);
    L_Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* desc = new QGridLayout(GB_DescPlug);
    desc->addWidget(autorCaption, 0, 0);
    desc->addWidget(L_PlugAutor, 0, 1);
    desc->addWidget(verCaption, 1, 0);
    desc->addWidget(L_PlugVer, 1, 1);
    desc->addWidget(L_Description, 2, 0, 1, 2);
    // The description row takes the spare height and the value column takes the spare width.
    desc->setRowStretch(2, 1);
    desc->setColumnStretch(1, 1);

    auto* plug = new QVBoxLayout(GB_Plug);
    plug->addWidget(ListBox1, 1);
    // The list and the description box share GB_Plug's height equally.
    plug->addWidget(GB_DescPlug, 1);

    B_SavePlug =
        Named(new QPushButton(QStringLiteral("Сохранить действие плагина"), this), "B_SavePlug");
    B_CancelPlug =
        Named(new QPushButton(QStringLiteral("Отменить действие плагина"), this), "B_CancelPlug");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(GB_Plug, 1);
    column->addWidget(B_SavePlug);
    column->addWidget(B_CancelPlug);

    // A click on the row that is already current emits no currentRowChanged, and a keyboard move
    // emits no itemClicked. Both signals are connected so the description follows either one. A
    // repeated call only sets the same texts again.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
    connect(B_SavePlug, &QPushButton::clicked, this, [this] { B_SavePlugClick(); });
    connect(B_CancelPlug, &QPushButton::clicked, this, [this] { B_CancelPlugClick(); });
}

void TPluginGroup::ScanPlugins(const QString& folder) {
    // The list is emptied first because Host.ScanPlugins frees every module before it loads new
    // ones.
    ListBox1->clear();
    Host.ScanPlugins(folder);
    for (const auto& module : Host.Modules())
        ListBox1->addItem(WideStrToQString(module->ModuleInfo().NameFilter));
}

void TPluginGroup::FreePlugins() {
    Host.FreePlugins();
    ListBox1->clear();
}

void TPluginGroup::ListBox1Click() {
    // With an empty list the labels keep their last texts.
    if (ListBox1->count() == 0) return;
    // Selecting row 0 emits currentRowChanged, which re-enters this method for row 0. The outer
    // call then continues and sets the same texts.
    if (ListBox1->currentRow() < 0) ListBox1->setCurrentRow(0);  // comes back here
    const int row = ListBox1->currentRow();
    // Guards against a row that has no module behind it.
    if (row < 0 || std::size_t(row) >= Host.Modules().size()) return;
    const TModuleTexts texts = ModuleTexts(Host.Modules()[std::size_t(row)]->ModuleInfo());
    L_PlugAutor->setText(texts.Autor);
    L_PlugVer->setText(texts.Version);
    L_Description->setText(texts.Description);
}

void TPluginGroup::ListBox1DblClick() {
    const int row = ListBox1->currentRow();
    if (row < 0) return;
    ListBox1->setCurrentRow(row);
    // An unset StyleNameSource passes an empty style name.
    const QString style = StyleNameSource ? StyleNameSource() : QString();
    // The top-level window is passed as MainFormHandle.
    Host.OpenPlugin(row, static_cast<QWidget*>(window()), style);
}

// Commits the plug-ins' work: WorkLines is copied into NormalizedLines.
void TPluginGroup::B_SavePlugClick() { Host.SavePluginAction(); }

// Copies NormalizedLines back over WorkLines, then reports a model change.
void TPluginGroup::B_CancelPlugClick() { Host.CancelPluginAction(); }

// Sends packet 3 with 1 to every plug-in. Restore sends it with 0.
void TPluginGroup::ApplicationEvents1Minimize() { Host.WindowMinimized(); }

void TPluginGroup::ApplicationEvents1Restore() { Host.WindowRestored(); }
