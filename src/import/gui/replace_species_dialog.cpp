/*
 * Lets the user map each taxon of a file to a species of the list, with the picker, a typed number
 * or an action. Edits change m_rows first, and showRow() then redraws the row from it, so a
 * refused edit shows the old values again. m_rows refers to a vector owned by the caller;
 * install() hands over a copy and writes it back only when the dialog is accepted. m_filling keeps
 * the program's own cell writes from reaching numberEdited().
 */
#include "import/gui/replace_species_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/get_file.h"
#include "foundation/ui/ui.h"
#include "foundation/office/write2excel.h"
#include "platform/codepage/codepage.h"
#include "species/flora.h"
#include "species/species.h"

namespace {

// The values are column positions, so their order must match the header labels set in the
// constructor.
enum Column { kFileNr, kFileName, kListName, kListNr, kAction };
constexpr int kHelpTopic = 139;

QTableWidgetItem* fixedItem(const QString& text)
{
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  item->setBackground(Qt::lightGray);
  item->setForeground(Qt::black);
  return item;
}

} // namespace

ReplaceSpeciesDialog::ReplaceSpeciesDialog(std::vector<SpeciesMappingRow>& rows, const std::string& listAlias,
                                           bool allowNew, QWidget* parent)
    : QDialog(parent), m_rows(rows)
{
  m_actions = {"replace", "ignore"};
  // Both the box of each row and the box for all rows take their entries from this list, so "new"
  // is offered in both or in neither.
  if (allowNew)
    m_actions << "new";
  setObjectName("Import_Xml_Replacespecies");
  setWindowTitle(toQt("Map taxa from XML file with taxa from species list '" + listAlias + "'"));
  // Only the buttons end the dialog.
  setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
  m_table = new QTableWidget(static_cast<int>(rows.size()), 5, this);
  m_table->setHorizontalHeaderLabels(
      {"Nr in XML file", "Species name in XML file", "Quadrell species name", "Quadrell species nr", "Action"});
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_table->verticalHeader()->hide();
  m_all = new QComboBox(this);
  // The blank entry stands for no choice; setAll() ignores it and returns to it when the user
  // answers No.
  m_all->addItems(QStringList{""} + m_actions);
  auto* save = new QPushButton("&Save", this);
  save->setObjectName("c1002");
  save->setToolTip("Save species list to file");
  auto* import = new QPushButton("&Import", this);
  import->setObjectName("c1001");
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("c999");
  auto* help = new QPushButton("&Help", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(new QLabel("Set action of all species without number:", this));
  buttons->addWidget(m_all);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(import);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_table);
  layout->addLayout(buttons);
  fill();
  connect(save, &QPushButton::clicked, this, &ReplaceSpeciesDialog::save);
  connect(import, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kHelpTopic); });
  connect(m_table, &QTableWidget::cellChanged, this, &ReplaceSpeciesDialog::numberEdited);
  connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    // A double click elsewhere opens no picker; in the number column it starts normal editing of
    // the cell.
    if (column == kListName)
      pick(row);
  });
  connect(m_all, &QComboBox::textActivated, this, &ReplaceSpeciesDialog::setAll);
  resize(820, 420);
}

void ReplaceSpeciesDialog::fill()
{
  m_filling = true;
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row) {
    const SpeciesMappingRow& r = m_rows[static_cast<size_t>(row)];
    m_table->setItem(row, kFileNr, fixedItem(QString::number(r.fileNr)));
    m_table->setItem(row, kFileName, fixedItem(toQt(r.fileName.ansi())));
    m_table->setItem(row, kListName, fixedItem(toQt(r.listName.ansi())));
    // The only plain item of the row, and so the only cell that can be typed in.
    m_table->setItem(row, kListNr, new QTableWidgetItem);
    auto* action = new QComboBox(m_table);
    action->addItems(m_actions);
    m_table->setCellWidget(row, kAction, action);
    // The captured row stays right because rows are not added, removed or sorted while the dialog
    // is open. textActivated fires only for the user's choice, so showRow() can set the box
    // without coming back to actionChosen().
    connect(action, &QComboBox::textActivated, this, [this, row](const QString& text) { actionChosen(row, text); });
    showRow(row);
  }
  m_filling = false;
}

void ReplaceSpeciesDialog::showRow(int row)
{
  // The earlier value is put back at the end instead of false. fill() calls this with the flag
  // already set, and clearing it would let the cells of its next row through as edits.
  const bool filling = m_filling;
  m_filling = true;
  const SpeciesMappingRow& r = m_rows[static_cast<size_t>(row)];
  QTableWidgetItem* number = m_table->item(row, kListNr);
  number->setText(QString::number(r.listNr));
  // White on dark red marks a row that has no species number yet.
  number->setBackground(r.listNr == 0 ? QColor(Qt::darkRed) : QColor(Qt::white));
  number->setForeground(r.listNr == 0 ? QColor(Qt::white) : QColor(Qt::black));
  m_table->item(row, kListName)->setText(toQt(r.listName.ansi()));
  if (auto* action = qobject_cast<QComboBox*>(m_table->cellWidget(row, kAction)))
    action->setCurrentText(QString::fromStdString(r.action));
  m_filling = filling;
}

void ReplaceSpeciesDialog::numberEdited(int row, int column)
{
  if (m_filling || column != kListNr)
    return;
  SpeciesMappingRow& r = m_rows[static_cast<size_t>(row)];
  bool ok = false;
  // Text that is not a whole number, such as "12a", leaves ok false; the row is then only redrawn
  // with its stored number.
  const long number = m_table->item(row, kListNr)->text().trimmed().toLong(&ok);
  FLORA* flora = OFLORA();
  // An unknown number is recognised by its name being the number itself: 1234 is refused when the
  // name found is "1234".
  const std::string name = flora && ok && number > 0 ? flora->GetSpeciesName(static_cast<int>(number)) : std::string();
  // A number the list does not know is refused; the name shows which species a known one is.
  if (ok && number > 0 && number <= 99999 && name != std::to_string(number)) {
    r.listNr = number;
    r.listName = codepage::OemText::fromAnsi(name);
    r.action = "replace";
  }
  // Runs in both cases: it shows the new name after an accepted number and puts the old number
  // back after a refused one.
  showRow(row);
}

void ReplaceSpeciesDialog::actionChosen(int row, const QString& action)
{
  SpeciesMappingRow& r = m_rows[static_cast<size_t>(row)];
  // To replace, a species is needed, so the picker opens first. If it is closed without a choice,
  // the redraw in pick() sets the box back to the stored action.
  if (action == "replace") {
    pick(row);
    return;
  }
  r.action = action.toStdString();
  // The other actions have no species number. With 0 the row turns red and is among those that
  // setAll() changes.
  r.listNr = 0;
  showRow(row);
}

// Takes number, name and action from the picker together, so the three stay in agreement. The row
// is redrawn even without a choice, which undoes a "replace" just selected in its box.
void ReplaceSpeciesDialog::pick(int row)
{
  SpeciesMappingRow& r = m_rows[static_cast<size_t>(row)];
  SPECIES species;
  if (const auto picked = species.Pick("Replace '" + r.fileName.ansi() + "' with...")) {
    r.listNr = picked->number;
    r.listName = codepage::OemText::fromAnsi(picked->name);
    r.action = "replace";
  }
  showRow(row);
}

void ReplaceSpeciesDialog::setAll(const QString& action)
{
  if (action.isEmpty())
    return;
  if (!ui().yesNo("Are you sure to replace all actions with '" + action.toStdString() + "'")) {
    m_all->setCurrentIndex(0);
    return;
  }
  // Rows that already have a number keep their action: with numbers 12, 0 and 0 only the last two
  // are changed.
  for (int row = 0; row < static_cast<int>(m_rows.size()); ++row)
    if (m_rows[static_cast<size_t>(row)].listNr == 0) {
      m_rows[static_cast<size_t>(row)].action = action.toStdString();
      showRow(row);
    }
}

// Writes the mapping as it stands now, with edits that are not yet accepted; the dialog stays open
// afterwards.
void ReplaceSpeciesDialog::save()
{
  const std::string file = GETFILE("Excel files (*.xls) |*.xls|", "Save species list as...");
  if (file.empty())
    return;
  // The spreadsheet writer says why it failed; the file it could not create is named here.
  if (!WRITE2EXCEL(file, imp_xml::mappingSheet(m_rows)))
    ui().alert("Unable to create " + codepage::upper(excelFileName(file)));
}

void ReplaceSpeciesDialog::install()
{
  imp_xml::mappingDialog() = [](std::vector<SpeciesMappingRow>& rows, const std::string& listAlias, bool allowNew) {
    std::vector<SpeciesMappingRow> edited = rows;
    ReplaceSpeciesDialog dialog(edited, listAlias, allowNew);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    rows = edited;
    return true;
  };
}
