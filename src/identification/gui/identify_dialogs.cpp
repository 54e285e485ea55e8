/*
 * Lets the user set up and start the ASSOCIA and SynDiaT runs of an IDENTIFY object. The base
 * dialog owns the progress display and the buttons; its execute() locks the controls and calls the
 * derived run(), which collects the options, stores them in the ini file and hands itself to
 * IDENTIFY as the meter. A run happens inside the click handler, so Cancel can only raise a flag
 * until run() returns. installIdentifyDialogs must be called before IDENTIFY::Run, which finds the
 * dialogs through two static hooks.
 */
#include "identification/gui/identify_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/tables/workspace.h"
#include "identification/gui/salt_dialogs.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

// Names a widget "c" plus its number, 113 giving "c113", and returns it with its own type so that
// creating and naming fit in one expression.
template <typename W>
W* numbered(W* widget, int number)
{
  widget->setObjectName(QString("c%1").arg(number));
  return widget;
}

// The header table is open and the user may write into it.
bool mayStore()
{
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!Workspace::instance().used("hab") || !g || g->aDbfSels.empty())
    return false;
  // A missing ACCESS object counts as permission. Otherwise the first selected database decides.
  return !access || access->AllowEdit(g->aDbfSels.front().name, g->aDbfSels.front().area);
}

// Fills a combo box and selects `current`, ignoring case. When `current` is not in the list the
// first item stays selected; with an empty list nothing is selected and the current text is empty.
QComboBox* comboOf(const std::vector<std::string>& items, const std::string& current, int number)
{
  auto* combo = numbered(new QComboBox, number);
  for (const std::string& item : items)
    combo->addItem(toQt(item));
  const int at = combo->findText(toQt(current), Qt::MatchFixedString);
  if (at >= 0)
    combo->setCurrentIndex(at);
  return combo;
}

} // namespace

IdentifyDialog::IdentifyDialog(IDENTIFY& identify, const QString& title, int helpTopic, QWidget* parent)
    : QDialog(parent), m_identify(identify)
{
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  // Left empty here. The derived constructors fill it through controls(), and because it is added
  // first their fields stand above the status line and the buttons.
  m_controls = new QVBoxLayout;
  layout->addLayout(m_controls);
  m_status = numbered(new QLabel(" "), 1010);
  m_progress = numbered(new QProgressBar, 101);
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  layout->addWidget(m_status);
  layout->addWidget(m_progress);
  auto* buttons = new QHBoxLayout;
  m_execute = numbered(new QPushButton("&Execute"), 1);
  m_cancel = numbered(new QPushButton("&Cancel"), 2);
  auto* help = numbered(new QPushButton("&Help"), 998);
  buttons->addStretch();
  for (QPushButton* b : {m_execute, m_cancel, help})
    buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(m_execute, &QPushButton::clicked, this, &IdentifyDialog::execute);
  connect(m_cancel, &QPushButton::clicked, this, [this] {
    // During a run the dialog must stay open, because the running program still reports to it as
    // its meter. A press then only sets the flag that cancelled() returns; a press while idle
    // closes the dialog and is remembered for cancelledByUser().
    if (m_running) {
      m_stop = true;
      return;
    }
    m_closedByCancel = true;
    reject();
  });
  connect(help, &QPushButton::clicked, this, [helpTopic] { ui().showHelpTopic(helpTopic); });
}

// Builds the folder field with its browse button and hands both back through the reference
// parameters. The field is read-only, so the user can change the path only through the chooser.
// The button gets no number here because the two dialogs give it different ones, c114 and c117.
QWidget* IdentifyDialog::folderRow(const QString& tooltip, QLineEdit*& folder, QPushButton*& button)
{
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  folder = numbered(new QLineEdit, 113);
  folder->setReadOnly(true);
  button = new QPushButton("...");
  button->setToolTip(tooltip);
  button->setFixedWidth(30);
  layout->addWidget(folder);
  layout->addWidget(button);
  // The capture copies the pointer that `folder` refers to, so the handler does not depend on the
  // caller's variable. An empty answer from the chooser leaves the earlier path in place.
  connect(button, &QPushButton::clicked, this, [this, folder] {
    const std::string chosen = ui().chooseFolder("Select a directory", fromQt(folder->text()));
    if (!chosen.empty())
      folder->setText(toQt(chosen));
  });
  return row;
}

// Runs the program to its end before returning. A true result from run() closes the dialog as
// accepted; a false one makes it usable again so that the user can change the options and retry.
void IdentifyDialog::execute()
{
  // Everything but the stop button is off while the program runs.
  const QList<QWidget*> widgets = findChildren<QWidget*>();
  for (QWidget* w : widgets)
    if (w != m_cancel && w != m_progress && w != m_status)
      w->setEnabled(false);
  m_cancel->setText("&Stop");
  // Both flags must be set before run(): a Cancel click handled during the run has to find
  // m_running true, and a stop left from an earlier try must not end this one.
  m_running = true;
  m_stop = false;
  const bool ran = run();
  m_running = false;
  if (ran) {
    accept();
    return;
  }
  for (QWidget* w : widgets)
    w->setEnabled(true);
  m_cancel->setText("&Cancel");
}

// The total is kept at 1 or more because a QProgressBar with the range 0 to 0 turns into a busy
// indicator without a position.
void IdentifyDialog::setTotal(long total) { m_progress->setRange(0, static_cast<int>(std::max(1L, total))); }
void IdentifyDialog::set(long position)
{
  // QProgressBar ignores a value outside its range, so an overshoot is cut to the maximum:
  // position 130 of 100 shows as full instead of leaving the bar where it was.
  m_progress->setValue(static_cast<int>(std::min<long>(position, m_progress->maximum())));
}
void IdentifyDialog::setText(const std::string& text) { m_status->setText(toQt(text)); }

// Works on its own copy of the stored options. The fields on this dialog are read back in
// options(); the values of the options sub-dialog live in m_options in between.
AssociaDialog::AssociaDialog(IDENTIFY& identify, const std::vector<std::string>& systems, QWidget* parent)
    : IdentifyDialog(identify, "Synsystematic identification with ASSOCIA", 7, parent),
      m_options(IDENTIFY::readAssociaOptions())
{
  setObjectName("_classify_associa");
  auto* form = new QFormLayout;
  m_system = comboOf(systems, m_options.system, 102);
  form->addRow("Reference system", m_system);
  m_store = numbered(new QSpinBox, 104);
  // No more alternatives can be stored than are asked for: with nStore 3 and 2 alternatives the
  // box starts at 2.
  m_store->setRange(0, m_options.alternatives);
  m_store->setValue(std::min(identify.nStore, m_options.alternatives));
  m_store->setEnabled(mayStore());
  form->addRow("Max. number of alternatives to store in database", m_store);
  m_save = numbered(new QCheckBox("Save"), 110);
  m_save->setChecked(m_options.save);
  form->addRow(m_save);
  m_diagnostic = numbered(new QCheckBox("Include comprehensive diagnostic report"), 105);
  form->addRow(m_diagnostic);
  form->addRow("Directory", folderRow("Select a directory", m_folder, m_folderButton));
  m_folderButton->setObjectName("c114");
  m_folder->setText(toQt(m_options.folder));
  auto* more = numbered(new QPushButton("ASSOCIA options >>"), 103);
  form->addRow(more);
  controls()->addLayout(form);
  // The diagnostic box opens only when files are saved and the program counts as lAssocia2005; the
  // folder button depends on saving alone.
  const auto enable = [this] {
    m_diagnostic->setEnabled(m_save->isChecked() && m_identify.lAssocia2005);
    m_folderButton->setEnabled(m_save->isChecked());
  };
  // Called once by hand, since toggled fires only on a later change and the first state would
  // otherwise not be applied.
  enable();
  connect(m_save, &QCheckBox::toggled, this, enable);
  connect(more, &QPushButton::clicked, this, [this] {
    AssociaOptionsDialog dialog(m_options, this);
    if (dialog.exec() == QDialog::Accepted) {
      // Reached only on OK, so Cancel leaves m_options as it was. Lowering the maximum also lowers
      // the value: 5 to store with a new limit of 3 becomes 3.
      dialog.apply(m_options);
      m_store->setMaximum(m_options.alternatives);
    }
  });
}

AssociaOptions AssociaDialog::options() const
{
  AssociaOptions o = m_options;
  o.system = fromQt(m_system->currentText());
  o.save = m_save->isChecked();
  o.diagnostic = m_diagnostic->isEnabled() && m_diagnostic->isChecked();
  o.folder = fromQt(m_folder->text());
  return o;
}

bool AssociaDialog::run()
{
  // The check comes first, so refused options change neither nStore nor the ini file. The options
  // are written before the program starts and therefore survive a stopped run. The number to store
  // travels in the IDENTIFY object, not in the options.
  const AssociaOptions o = options();
  if (!m_identify.checkAssociaOptions(o))
    return false;
  m_identify.nStore = m_store->value();
  IDENTIFY::writeAssociaOptions(o);
  m_identify.ExecAssocia(o, *this);
  return true;
}

// Copies the given options into its widgets and keeps no link to them. The caller has to call
// apply() after an accepted exec() to get the edited values.
AssociaOptionsDialog::AssociaOptionsDialog(const AssociaOptions& options, QWidget* parent) : QDialog(parent)
{
  setObjectName("_Classify_associa_options");
  setWindowTitle("ASSOCIA options");
  auto* form = new QFormLayout(this);
  m_method = numbered(new QComboBox, 111);
  m_method->addItems({"1 -2ln(likelihood) & normalised -2ln(likelihood)", "2 Distance",
                      "3 Combined, normalised incompl. & weird species", "4 Incompleteness", "5 Weird species"});
  form->addRow("Reference", m_method);
  m_ignore = numbered(new QCheckBox("Ignore species lacking in refence"), 104);
  form->addRow(m_ignore);
  // Two decimals match the precision with which writeAssociaOptions stores these weights. Values
  // outside 0 to 1 are pulled to the nearest end by the spin box.
  const auto weight = [](int number) {
    auto* spin = numbered(new QDoubleSpinBox, number);
    spin->setRange(0, 1);
    spin->setSingleStep(0.05);
    spin->setDecimals(2);
    return spin;
  };
  m_presence = weight(103);
  m_extra = weight(106);
  m_power = weight(107);
  form->addRow("Weight for present species (0-1)", m_presence);
  form->addRow("Extra weight for present species (0-1)", m_extra);
  form->addRow("Power of qualitative index (0-1)", m_power);
  m_difference = numbered(new QSpinBox, 108);
  m_difference->setRange(4, 100);
  form->addRow("Max. difference in dist. for alternatives (4-100)", m_difference);
  m_alternatives = numbered(new QSpinBox, 109);
  m_alternatives->setRange(1, 10);
  form->addRow("Max. number of alternatives (2-10)", m_alternatives);
  // Methods count from 1 and combo entries from 0, so method 3 selects index 2. The clamp keeps a
  // stray ini value usable: 0 selects the first entry and 9 the last.
  m_method->setCurrentIndex(std::clamp(options.method, 1, 5) - 1);
  m_ignore->setChecked(options.ignoreAbsent);
  m_presence->setValue(options.presenceWeight);
  m_extra->setValue(options.extraWeight);
  m_power->setValue(options.power);
  m_difference->setValue(options.maxDifference);
  m_alternatives->setValue(options.alternatives);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  auto* reset = numbered(buttons->addButton("Defaults", QDialogButtonBox::ResetRole), 112);
  connect(reset, &QPushButton::clicked, this, &AssociaOptionsDialog::defaults);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

// Changes the widgets only; nothing reaches the options until the dialog is accepted and applied.
// Index 2 is method 3, the one checkAssociaOptions accepts.
void AssociaOptionsDialog::defaults()
{
  m_method->setCurrentIndex(2);
  m_ignore->setChecked(true);
  m_presence->setValue(0.5);
  m_extra->setValue(0.5);
  m_power->setValue(0.4);
  m_difference->setValue(20);
  m_alternatives->setValue(5);
}

// Overwrites just the fields edited here. System, folder, save and diagnostic keep the caller's
// values.
void AssociaOptionsDialog::apply(AssociaOptions& o) const
{
  o.method = m_method->currentIndex() + 1;
  o.ignoreAbsent = m_ignore->isChecked();
  o.presenceWeight = m_presence->value();
  o.extraWeight = m_extra->value();
  o.power = m_power->value();
  o.maxDifference = m_difference->value();
  o.alternatives = m_alternatives->value();
}

SyndiatDialog::SyndiatDialog(IDENTIFY& identify, QWidget* parent)
    : IdentifyDialog(identify, "Synsystematische identificatie met SynDiaT", 117, parent),
      m_options(IDENTIFY::readSyndiatOptions())
{
  setObjectName("_classify_syndiat");
  const std::vector<std::string> systems = identify.syndiatSystems("sts");
  const std::vector<std::string> optionFiles = identify.syndiatSystems("sop");
  std::string system = m_options.system;
  // A single system is taken whatever was stored. With lVmhVersion set, Vmh_veg goes before the
  // stored choice when it is present. After that the stored name counts, and the first of the list
  // only when nothing was stored.
  if (systems.size() == 1)
    system = systems.front();
  else if (const GLOBAL* g = OGLOBAL(); g && g->lVmhVersion &&
           std::find(systems.begin(), systems.end(), "Vmh_veg") != systems.end())
    system = "Vmh_veg";
  else if (system.empty() && !systems.empty())
    system = systems.front();
  auto* form = new QFormLayout;
  form->addRow("Programmamap", new QLabel(toQt(codepage::upper(paths::folderOf(paths::fromDos(identify.cProgram))))));
  m_system = comboOf(systems, system, 102);
  form->addRow("Referentiesysteem", m_system);
  // Without a stored option file the one named like the system is preselected, if there is one.
  m_optionFiles = comboOf(optionFiles, m_options.options.empty() ? system : m_options.options, 107);
  form->addRow("Opties", m_optionFiles);
  m_store = numbered(new QSpinBox, 104);
  m_store->setRange(0, 10);
  m_store->setValue(std::clamp(m_options.store, 0, 10));
  m_store->setEnabled(mayStore());
  form->addRow("Max. aantal alternatieven in database", m_store);
  m_save = numbered(new QCheckBox("Bestanden bewaren"), 110);
  m_save->setChecked(m_options.save);
  form->addRow(m_save);
  m_batch = numbered(new QRadioButton("Batch"), 105);
  // Needs no member: the two radio buttons exclude each other, so m_batch alone tells the mode.
  auto* interactive = numbered(new QRadioButton("Interactief"), 106);
  (m_options.batch ? m_batch : interactive)->setChecked(true);
  auto* modes = new QHBoxLayout;
  modes->addWidget(m_batch);
  modes->addWidget(interactive);
  form->addRow("Uitvoering", modes);
  form->addRow("Map", folderRow("Selecteer een directory", m_folder, m_folderButton));
  m_folderButton->setObjectName("c117");
  m_folder->setText(toQt(m_options.folder));
  controls()->addLayout(form);
  // textActivated fires on a choice by the user and not on setCurrentIndex, so the stored pair set
  // above stays intact. A later choice of system selects the option file of the same name; without
  // one the current option file remains.
  connect(m_system, &QComboBox::textActivated, this, [this](const QString& text) {
    const int at = m_optionFiles->findText(text, Qt::MatchFixedString);
    if (at >= 0)
      m_optionFiles->setCurrentIndex(at);
  });
}

SyndiatOptions SyndiatDialog::options() const
{
  SyndiatOptions o = m_options;
  o.system = fromQt(m_system->currentText());
  o.options = fromQt(m_optionFiles->currentText());
  o.store = m_store->value();
  o.save = m_save->isChecked();
  o.batch = m_batch->isChecked();
  o.folder = fromQt(m_folder->text());
  return o;
}

// Has no check that could refuse the options, so it always returns true and the dialog closes
// after the run. The options are stored first and are kept however the run ends.
bool SyndiatDialog::run()
{
  const SyndiatOptions o = options();
  IDENTIFY::writeSyndiatOptions(o);
  bool stop = false;
  m_identify.ExecSyndiat(*this, stop, o);
  return true;
}

// Fills the hooks that IDENTIFY::Run calls. Each dialog lives on the stack and exec() blocks until
// it closes, so the IDENTIFY reference stays valid for as long as the dialog needs it.
void installIdentifyDialogs()
{
  installSaltDialogs();
  IDENTIFY::dialogAssocia = [](IDENTIFY& identify) {
    const std::vector<std::string> systems = identify.associaSystems();
    // Without a reference system there is nothing to choose from, so the dialog is not opened at
    // all.
    if (systems.empty()) {
      ui().alert("No reference system available");
      return;
    }
    AssociaDialog dialog(identify, systems, QApplication::activeWindow());
    dialog.exec();
  };
  IDENTIFY::dialogSyndiat = [](IDENTIFY& identify) {
    SyndiatDialog dialog(identify, QApplication::activeWindow());
    dialog.exec();
  };
}
