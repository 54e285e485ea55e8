#include "species/gui/species_edit_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "platform/paths/paths.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/gui/species_list_browse.h"

using dialog_controls::numberedButton;

namespace {

constexpr int kEditorHelp = 54;
constexpr int kFormHelp = 76;

WorkArea* listOf(const SPECIES& s) { return Workspace::instance().area(s.cAlias); }

bool onSynonym(const SPECIES& s)
{
  WorkArea* a = listOf(s);
  return a && !a->eof() && a->fieldIndex("SYNONYM") >= 0 && a->getBool("SYNONYM");
}

} // namespace

SpeciesEditDialog::SpeciesEditDialog(SPECIES& species, const std::string& list, bool manager, QWidget* parent)
    : QDialog(parent), m_species(species), m_manager(manager)
{
  setObjectName("Species_Edit");
  setWindowTitle(toQt("Modify species list " + codepage::upper(list)));
  species.SetFlora();
  auto* layout = new QHBoxLayout(this);
  m_list = new SpeciesListBrowse(species, this, true);
  layout->addWidget(m_list, 1);
  auto* buttons = new QVBoxLayout;
  m_edit = numberedButton("&Edit", 102, this);
  auto* add = numberedButton("&Add new", 103, this);
  m_addSynonym = numberedButton("Add &synonym", 104, this);
  m_delete = numberedButton("&Delete", 105, this);
  auto* exportList = numberedButton("E&xport", 107, this);
  exportList->setToolTip("Write species list to file");
  auto* side = numberedButton("&Modify", 109, this);
  auto* configure = numberedButton("&Configure", 106, this);
  auto* close = numberedButton("&Close", 2, this);
  auto* help = numberedButton("&Help", 998, this);
  // The side table: "&Create" while the list has none.
  FLORA* flora = OFLORA();
  exportList->setEnabled(flora != nullptr);
  connect(exportList, &QPushButton::clicked, this, [] {
    if (FLORA* f = OFLORA())
      f->Export();
  });
  const bool hasSide =
      flora && !flora->cAlias.empty() && paths::isFile(flora->listFolder(flora->cAlias) + "zudidedo.dbf");
  if (!hasSide) {
    side->setText("&Create");
    side->setToolTip("Create an ecological database");
  }
  side->setEnabled(flora && manager);
  configure->setEnabled(flora && manager && hasSide);
  connect(side, &QPushButton::clicked, this, [configure] {
    FLORA* f = OFLORA();
    if (!f)
      return;
    if (f->EcoEdit() && ui().yesNo("The ecological database has been changed. Re-configure?"))
      f->EcoConfig();
    configure->setEnabled(true);
  });
  connect(configure, &QPushButton::clicked, this, [] {
    if (FLORA* f = OFLORA())
      f->EcoConfig();
  });
  add->setEnabled(manager);
  for (QPushButton* b : {m_edit, add, m_addSynonym, m_delete, exportList, side, configure, close, help}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(m_edit, &QPushButton::clicked, this, [this] { form(1); });
  connect(add, &QPushButton::clicked, this, [this] { form(2); });
  connect(m_addSynonym, &QPushButton::clicked, this, [this] { form(3); });
  connect(m_delete, &QPushButton::clicked, this, [this] {
    if (m_species.deleteSelected())
      m_list->refresh();
    updateButtons();
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kEditorHelp); });
  m_list->onChosen([this] {
    if (m_manager)
      form(1);
  });
  connect(m_list->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
  updateButtons();
  resize(760, 560);
}

void SpeciesEditDialog::updateButtons()
{
  WorkArea* a = listOf(m_species);
  const bool rows = a && a->keyCount() > 0;
  m_edit->setEnabled(m_manager && rows);
  m_addSynonym->setEnabled(m_manager && rows && !onSynonym(m_species));
  m_delete->setEnabled(m_manager && rows);
}

void SpeciesEditDialog::form(int mode)
{
  if (m_species.EditForm(mode))
    m_list->refresh();
  updateButtons();
  m_list->view()->setFocus();
}

SpeciesFormDialog::SpeciesFormDialog(SPECIES& species, int mode, const SpeciesFormValues& values, bool readOnly,
                                     QWidget* parent)
    : QDialog(parent), m_species(species), m_mode(mode), m_values(values)
{
  WorkArea* a = listOf(species);
  const FLORA* flora = OFLORA();
  const bool native = a && a->fieldIndex("NATIVENAME") >= 0;
  const bool author = a && (a->fieldIndex("AUTHOR") >= 0 || a->fieldIndex("REMARKS") >= 0);
  const bool precision = a && a->fieldIndex("PRECIS_GEN") >= 0;
  setObjectName(precision ? "Species_Form_Southafr32"
                : !native && !author ? "Species_Form_Basic32"
                : native && author  ? "Species_Form_Plus32"
                                    : "Species_Form_General_Int32");
  setWindowTitle(toQt(species.formTitle(mode)));
  auto* grid = new QGridLayout(this);
  m_synonym = new QCheckBox("Synonym", this);
  m_synonym->setObjectName("c201");
  m_synonym->setChecked(values.synonym);
  m_synonym->setEnabled(mode == 1);
  grid->addWidget(m_synonym, 0, 1);
  m_number = addEntry(101, "Species number", std::to_string(values.number), 1);
  m_number->setReadOnly(true);
  if (flora && flora->flags(species.cAlias).lRespectSynonyms)
    addEntry(107, "Valid number", std::to_string(values.validNr), 2)->setReadOnly(true);
  m_letterCode = addEntry(102, "Letter code", values.letterCode, 3);
  m_letterCode->setMaxLength(a && a->fieldIndex("LETTERCODE") >= 0
                                 ? a->fields()[static_cast<size_t>(a->fieldIndex("LETTERCODE"))].length
                                 : 7);
  connect(m_letterCode, &QLineEdit::textEdited, this, [this](const QString& t) { m_letterCode->setText(t.toUpper()); });
  m_shortName = addEntry(103, "Valid name", values.shortName, 4);
  m_name = addEntry(104, "Name (inc. synonyms)", values.name, 5);
  connect(m_shortName, &QLineEdit::editingFinished, this, [this] {
    if (m_name->text().trimmed().isEmpty())
      m_name->setText(m_shortName->text());
  });
  if (native)
    m_native = addEntry(105, "Native name", values.nativeName, 6);
  if (author)
    m_author = addEntry(native ? 106 : 105, "Author", values.author, 7);
  if (precision) {
    m_precisGen = addEntry(117, "Precision genus", values.precisGen, 8);
    m_precisSpe = addEntry(108, "Precision species", values.precisSpe, 9);
  }
  for (QLineEdit* e : {m_letterCode, m_shortName})
    e->setReadOnly(readOnly || mode == 3);
  for (QLineEdit* e : {m_name, m_native, m_author, m_precisGen, m_precisSpe})
    if (e)
      e->setReadOnly(readOnly);
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = numberedButton("&Save", 1, this);
  auto* cancel = numberedButton("Cancel", 2, this);
  auto* help = numberedButton("&Help", 998, this);
  ok->setEnabled(!readOnly || values.synonym);
  ok->setDefault(true);
  for (QPushButton* b : {ok, cancel, help})
    row->addWidget(b);
  grid->addLayout(row, 10, 0, 1, 2);
  connect(ok, &QPushButton::clicked, this, [this] { save(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kFormHelp); });
  resize(560, 0);
}

QLineEdit* SpeciesFormDialog::addEntry(int number, const QString& label, const std::string& value, int row)
{
  auto* layout = static_cast<QGridLayout*>(this->layout());
  layout->addWidget(new QLabel(label + ":", this), row, 0, Qt::AlignRight);
  auto* edit = new QLineEdit(toQt(value), this);
  edit->setObjectName(dialog_controls::controlName(number));
  layout->addWidget(edit, row, 1);
  return edit;
}

void SpeciesFormDialog::save()
{
  const std::string code = fromQt(m_letterCode->text().trimmed());
  const std::string name = fromQt(m_name->text().trimmed());
  const std::string shortName = fromQt(m_shortName->text().trimmed());
  if (code.empty() || name.empty() || shortName.empty() || m_values.number == 0) {
    ui().alert("Form not completed");
    return;
  }
  if (m_mode != 3 && !m_species.ValidCode(code, m_mode == 1 ? m_values.letterCode : std::string(), false)) {
    m_letterCode->setFocus();
    return;
  }
  m_values.letterCode = code;
  m_values.name = name;
  m_values.shortName = shortName;
  m_values.synonym = m_synonym->isChecked();
  if (m_native)
    m_values.nativeName = fromQt(m_native->text());
  if (m_author)
    m_values.author = fromQt(m_author->text());
  if (m_precisGen)
    m_values.precisGen = fromQt(m_precisGen->text());
  if (m_precisSpe)
    m_values.precisSpe = fromQt(m_precisSpe->text());
  accept();
}

void SpeciesEditDialog::install()
{
  SPECIES::editDialog = [](SPECIES& species, const std::string& list, bool manager) {
    SpeciesEditDialog dialog(species, list, manager, QApplication::activeWindow());
    dialog.exec();
  };
  SPECIES::formDialog = [](SPECIES& species, int mode, SpeciesFormValues& values, bool readOnly) {
    SpeciesFormDialog dialog(species, mode, values, readOnly, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
      return false;
    values = dialog.values();
    return true;
  };
}
