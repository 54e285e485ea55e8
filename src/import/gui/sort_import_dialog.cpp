/*
 * Shows a TSORT in two modal dialogs: one lets the user map header fields, species, layers and
 * cover codes on three tabs, the other picks the row of the first species. Table row i stands for
 * element i of the matching TSORT vector, so these vectors must keep their size and place while
 * the mapping dialog is open. Edits go straight into the TSORT through m_sort, and leaving with
 * Cancel does not roll them back. Tables are filled from the TSORT, and m_filling keeps those
 * fills from being taken for user edits. After exec the caller learns from importChosen whether to
 * go on, or from chosenLine where to start.
 */
#include "import/gui/sort_import_dialog.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/combo_popup.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "import/gui/scanned_grid_model.h"
#include "foundation/text/xbase_text.h"
#include "species/flora.h"
#include "species/species.h"

namespace {

constexpr int kHelpTopic = 160;
// The values serve as column indexes, so their order must match the header texts given to table()
// in createHeaderPage.
enum FieldColumn { kLabel, kTarget, kType, kLength, kDecimals };
// Same rule for the species table; fillSpecies also colours columns 0 to 2 by number, so a new
// column needs a change there too.
enum SpeciesColumn { kSortName, kNumber, kUserName };

// Makes a read-only cell by taking the editable flag off. The table that receives it through
// setItem becomes its owner.
QTableWidgetItem* fixed(const std::string& text)
{
  auto* item = new QTableWidgetItem(toQt(text));
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// The number of header texts sets the number of columns, so the two cannot drift apart.
QTableWidget* table(const QStringList& headers, int rows, QWidget* parent)
{
  auto* t = new QTableWidget(rows, static_cast<int>(headers.size()), parent);
  t->setHorizontalHeaderLabels(headers);
  t->horizontalHeader()->setStretchLastSection(true);
  t->verticalHeader()->hide();
  return t;
}

// The header fields of the dictionary: {name, description}.
std::vector<std::pair<std::string, std::string>> dictionaryFields()
{
  // Without a GLOBAL the list stays empty, and the target boxes then offer just their blank entry.
  // A definition whose name is not text is skipped; one without a text caption gets an empty
  // description, for which createHeaderPage shows the name instead.
  std::vector<std::pair<std::string, std::string>> fields;
  if (const GLOBAL* g = OGLOBAL())
    for (const DictEntry& def : g->aDictHab) {
      const XbValue& name = dict::at(def, dict::kFieldName);
      const XbValue& caption = dict::at(def, dict::kCaption);
      if (name.isText())
        fields.emplace_back(xbase_text::trim(name.asText()), caption.isText() ? xbase_text::trim(caption.asText()) : "");
    }
  return fields;
}

} // namespace

SortImportDialog::SortImportDialog(TSORT& sort, QWidget* parent) : QDialog(parent), m_sort(sort)
{
  setObjectName("IMPORT_SORT");
  setWindowTitle("Import SORT table");
  auto* tabs = new QTabWidget(this);
  tabs->addTab(createHeaderPage(), "Header data");
  tabs->addTab(createSpeciesPage(), "Species data");
  // The doubled ampersand shows as one; a single one would be taken as the mark of a shortcut key.
  tabs->addTab(createLayerCoverPage(), "Layer && Cover data");
  m_progress = new QProgressBar(this);
  m_progress->setValue(sort.lLoaded ? 100 : 0);
  auto* import = wizardButton("&Import", "c1001", this);
  auto* cancel = wizardButton("Cancel", "c1002", this);
  auto* help = wizardButton("&Help", "c998", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel(toQt("Processing " + sort.cFile), this), 1);
  buttons->addWidget(m_progress);
  buttons->addWidget(import);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs, 1);
  layout->addLayout(buttons);
  connect(import, &QPushButton::clicked, this, &SortImportDialog::startImport);
  connect(cancel, &QPushButton::clicked, this, &SortImportDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kHelpTopic); });
  resize(820, 520);
}

void SortImportDialog::install()
{
  // The dialog lives just for this call, and the answer is read from it before it goes. The TSORT
  // already holds the user's mapping by then.
  tsort::dialog() = [](TSORT& sort) {
    SortImportDialog dialog(sort, QApplication::activeWindow());
    dialog.exec();
    return dialog.importChosen();
  };
  // Cancel gives 0, and so does OK without a current row, so the import gets one value for "no row
  // chosen".
  tsort::scanDialog() = [](const TSORT& sort) {
    SortScanDialog dialog(sort, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted ? dialog.chosenLine() : 0L;
  };
}

// Fills each row from m_sort.aFields before its signals are connected, so the starting values do
// not come back as edits. Later changes reach fieldEdited by three ways: the target box, the type
// box and the plain cells for length and decimals.
QWidget* SortImportDialog::createHeaderPage()
{
  auto* page = new QWidget(this);
  page->setObjectName("IMPORT_SORT_1");
  m_fields = table({"SORT field name", "QD field name", "QD Field type", "QD Field length", "QD Field decimals"},
                   static_cast<int>(m_sort.aFields.size()), page);
  const auto fields = dictionaryFields();
  m_filling = true;
  for (int row = 0; row < m_fields->rowCount(); ++row) {
    const SortField& f = m_sort.aFields[static_cast<size_t>(row)];
    m_fields->setItem(row, kLabel, fixed(f.label));
    auto* target = new QComboBox(m_fields);
    target->setEditable(true);
    // The blank entry lets the user empty the target of a field.
    target->addItem("", "");
    // The list shows the description but carries the field name as its data, which is what ends up
    // in the target.
    for (const auto& [name, description] : fields)
      target->addItem(toQt(description.empty() ? name : description), toQt(name));
    target->setEditText(toQt(f.target));
    target->lineEdit()->setMaxLength(10);
    combo_popup::fitToItems(target);
    // Choosing an entry puts its description in the edit line, so the name must replace it before
    // fieldEdited reads the text. With an entry described as "Altitude" and named "ALT", the line
    // first reads "Altitude", then "ALT", and "ALT" is checked and stored.
    connect(target, &QComboBox::activated, this, [this, row, target](int index) {
      target->setEditText(target->itemData(index).toString());
      fieldEdited(row, kTarget);
    });
    // Typed text is taken when the user presses ENTER or leaves the box, not at each key, so half
    // a name is not refused.
    connect(target->lineEdit(), &QLineEdit::editingFinished, this, [this, row] { fieldEdited(row, kTarget); });
    m_fields->setCellWidget(row, kTarget, target);
    auto* type = new QComboBox(m_fields);
    type->addItems({"C", "N"});
    type->setCurrentText(QString(QChar(f.type)));
    connect(type, &QComboBox::currentTextChanged, this, [this, row] { fieldEdited(row, kType); });
    m_fields->setCellWidget(row, kType, type);
    m_fields->setItem(row, kLength, new QTableWidgetItem(QString::number(f.length)));
    m_fields->setItem(row, kDecimals, new QTableWidgetItem(QString::number(f.decimals)));
  }
  m_filling = false;
  m_fields->resizeColumnsToContents();
  // Connected after the loop, as setItem would otherwise send a change for each new cell. The cell
  // widgets do not send cellChanged, which is why they have connections of their own.
  connect(m_fields, &QTableWidget::cellChanged, this, &SortImportDialog::fieldEdited);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(m_fields);
  return page;
}

// Copies one changed cell into the SortField of the same row. Target and type are read from the
// cell widgets, length and decimals from the items.
void SortImportDialog::fieldEdited(int row, int column)
{
  if (m_filling)
    return;
  SortField& f = m_sort.aFields[static_cast<size_t>(row)];
  if (column == kTarget) {
    auto* target = static_cast<QComboBox*>(m_fields->cellWidget(row, kTarget));
    // The name is put in upper case and trimmed before the check, so " alt " is tested and stored
    // as "ALT".
    const std::string typed = fromQt(target->currentText().toUpper().trimmed());
    // An empty answer means the name is accepted; other text is the reason shown to the user. The
    // row goes along so that the check knows which field is being named.
    const std::string refusal = m_sort.CorrectFieldName(static_cast<size_t>(row), typed);
    if (!refusal.empty()) {
      ui().alert(refusal);
      // After a refusal the box returns to the last accepted target, so box and field agree again.
      target->setEditText(toQt(f.target));
      return;
    }
    f.target = typed;
    // Shows the name as stored. Setting the text from code sends neither activated nor
    // editingFinished, so this does not call the method again.
    target->setEditText(toQt(typed));
  } else if (column == kType) {
    f.type = static_cast<QComboBox*>(m_fields->cellWidget(row, kType))->currentText() == "N" ? 'N' : 'C';
  } else if (column == kLength) {
    // Text that is no number counts as 0, and the result is held within 0 to 254: 300 is stored as
    // 254, -1 as 0.
    f.length = std::clamp(m_fields->item(row, kLength)->text().toInt(), 0, 254);
  } else if (column == kDecimals) {
    f.decimals = std::clamp(m_fields->item(row, kDecimals)->text().toInt(), 0, 15);
  }
}

QWidget* SortImportDialog::createSpeciesPage()
{
  auto* page = new QWidget(this);
  page->setObjectName("IMPORT_SORT_2");
  m_species = table({"SORT species name", "QD species nr.", "QD species name (user defined mapping)"},
                    static_cast<int>(m_sort.aSpecies.size()), page);
  fillSpecies();
  connect(m_species, &QTableWidget::cellChanged, this, &SortImportDialog::speciesEdited);
  // A double click in the number column opens the cell editor, so the species picker is left to
  // the two read-only name columns.
  connect(m_species, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    if (column != kNumber)
      pickSpecies(row);
  });
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(m_species);
  return page;
}

// Rebuilds all cells from m_sort.aSpecies, replacing the old items. Both speciesEdited and
// pickSpecies use it, so number, name and colour of a row change together.
void SortImportDialog::fillSpecies()
{
  // Needed because setItem and setBackground send cellChanged: without the flag speciesEdited
  // would call this method again, and so on without end.
  m_filling = true;
  for (int row = 0; row < m_species->rowCount(); ++row) {
    const SortSpecies& s = m_sort.aSpecies[static_cast<size_t>(row)];
    m_species->setItem(row, kSortName, fixed(s.name));
    m_species->setItem(row, kNumber, new QTableWidgetItem(QString::number(s.number)));
    m_species->setItem(row, kUserName, fixed(s.userName));
    // Species without a positive number stand out in pink as still to be mapped.
    const QColor colour = s.number > 0 ? QColor(Qt::white) : QColor(255, 200, 200);
    for (int c = 0; c < 3; ++c)
      m_species->item(row, c)->setBackground(colour);
  }
  m_species->resizeColumnsToContents();
  m_filling = false;
}

// Takes a typed species number and looks up the name that goes with it.
void SortImportDialog::speciesEdited(int row, int column)
{
  if (m_filling || column != kNumber)
    return;
  SortSpecies& s = m_sort.aSpecies[static_cast<size_t>(row)];
  // "abc" and -5 both become 0, which means not mapped, and 1234567 becomes 999999.
  s.number = std::clamp(m_species->item(row, kNumber)->text().toLong(), 0L, 999999L);
  FLORA* flora = OFLORA();
  // The name follows the number: number 0, or no flora at hand, clears it so that no name of an
  // earlier choice stays behind.
  s.userName = s.number > 0 && flora ? xbase_text::trim(flora->GetSpeciesName(static_cast<int>(s.number))) : "";
  // Also puts the corrected number back in the cell, so the user sees what was stored.
  fillSpecies();
}

void SortImportDialog::pickSpecies(int row)
{
  SortSpecies& s = m_sort.aSpecies[static_cast<size_t>(row)];
  SPECIES species;
  // Number and name are taken together from the picked species. When nothing is picked the mapping
  // stays as it was.
  if (const auto picked = species.Pick("Replace '" + s.name + "' with...")) {
    s.number = picked->number;
    s.userName = picked->name;
    fillSpecies();
  }
}

QWidget* SortImportDialog::createLayerCoverPage()
{
  auto* page = new QWidget(this);
  page->setObjectName("IMPORT_SORT_3");
  m_layers = table({"SORT code", "QD veg. layer"}, static_cast<int>(m_sort.aLayers.size()), page);
  for (int row = 0; row < m_layers->rowCount(); ++row) {
    // The handler below keeps a reference to this element, so aLayers must not be resized while
    // the box exists.
    SortLayer& l = m_sort.aLayers[static_cast<size_t>(row)];
    m_layers->setItem(row, 0, fixed(l.code));
    auto* choice = new QComboBox(m_layers);
    for (const auto& [value, text] : tsort::kLayerChoices) {
      choice->addItem(toQt(text), value);
      if (value == l.layer)
        choice->setCurrentIndex(choice->count() - 1);
    }
    // Reacts to a choice by the user alone, so preselecting an entry above does not write to the
    // layer. The number comes from the entry's data, not from its text.
    connect(choice, &QComboBox::activated, this, [&l, choice](int index) { l.layer = choice->itemData(index).toInt(); });
    m_layers->setCellWidget(row, 1, choice);
  }
  m_scale = new QComboBox(page);
  for (const auto& [code, description] : TSORT::scales()) {
    m_scale->addItem(toQt(description), toQt(code));
    if (code == m_sort.cScale)
      m_scale->setCurrentIndex(m_scale->count() - 1);
  }
  // SetCover must come first: fillCovers then reads the scale and the cover targets as SetCover
  // left them.
  connect(m_scale, &QComboBox::activated, this, [this](int index) {
    m_sort.SetCover(fromQt(m_scale->itemData(index).toString()));
    fillCovers();
  });
  m_covers = table({"SORT", "QD"}, static_cast<int>(m_sort.aCover.size()), page);
  fillCovers();
  auto* covers = new QVBoxLayout;
  covers->addWidget(m_scale);
  covers->addWidget(m_covers);
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(m_layers);
  layout->addLayout(covers);
  return page;
}

// Builds a new target box for each cover row according to the current scale. It runs at the start
// and after each change of scale, and setCellWidget puts the new box in the place of the earlier
// one.
void SortImportDialog::fillCovers()
{
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  // Without a GLOBAL the scale is looked up in an empty list.
  TCOVER scale(g ? g->aCoverScales : kNone);
  scale.Set(m_sort.cScale);
  for (int row = 0; row < m_covers->rowCount(); ++row) {
    SortCover& c = m_sort.aCover[static_cast<size_t>(row)];
    m_covers->setItem(row, 0, fixed(c.value));
    auto* choice = new QComboBox(m_covers);
    // The percentage scale takes a typed number, the others one of their codes.
    choice->setEditable(scale.lPerc());
    // The blank entry lets a code go unmapped. It is also what a fixed list shows when the target
    // is not among its codes.
    choice->addItem("");
    for (const std::string& code : scale.aCode())
      choice->addItem(toQt(xbase_text::trim(code)));
    choice->setCurrentText(toQt(c.target));
    // Connected after the starting text is set, so a target that the list cannot show is not
    // overwritten with a blank. The text signal is used because it covers typed numbers as well as
    // chosen codes. The reference needs aCover to stay in place.
    connect(choice, &QComboBox::currentTextChanged, this, [&c](const QString& text) { c.target = fromQt(text.trimmed()); });
    m_covers->setCellWidget(row, 1, choice);
  }
}

// A "no" leaves the dialog open with the mapping intact.
void SortImportDialog::startImport()
{
  if (!ui().yesNo("Do you want to start the import?", Preset::No))
    return;
  // Set before accept, since importChosen is asked once exec has returned. The dialog itself does
  // not import; it only gives the go-ahead.
  m_import = true;
  setEnabled(false);
  accept();
}

// Cancel, ESC and the window's close button all end here, so each of them asks first. Once the
// import is confirmed the question is dropped.
void SortImportDialog::reject()
{
  if (m_import || ui().yesNo("Do you want to abort the import?", Preset::No))
    QDialog::reject();
}

// Keeps its own list of rows. Table row i shows m_rows[i], and chosenLine counts on that, so
// sorting the table would break the link.
SortScanDialog::SortScanDialog(const TSORT& sort, QWidget* parent) : QDialog(parent), m_rows(sort.rowsAfterPreamble())
{
  setObjectName("IMPORT_SORT_SCAN");
  setWindowTitle("SORT export file scan");
  m_table = table({"Row #", "Headers/species"}, static_cast<int>(m_rows.size()), this);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  for (int row = 0; row < m_table->rowCount(); ++row) {
    // Shows the line number in the file, which is not the row's place in the table.
    m_table->setItem(row, 0, fixed(std::to_string(m_rows[static_cast<size_t>(row)].first)));
    m_table->setItem(row, 1, fixed(m_rows[static_cast<size_t>(row)].second));
  }
  auto* ok = wizardButton("OK", "c1001", this);
  auto* cancel = wizardButton("Cancel", "c1002", this);
  auto* help = wizardButton("&Help", "c998", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel("=> Select the row with the first species", this), 1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_table, 1);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kHelpTopic); });
  resize(480, 420);
}

long SortScanDialog::chosenLine() const
{
  const int row = m_table->currentRow();
  return row < 0 || row >= static_cast<int>(m_rows.size()) ? 0 : m_rows[static_cast<size_t>(row)].first;
}
