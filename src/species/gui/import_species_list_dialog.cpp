#include "species/gui/import_species_list_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/tables/gui/work_area_model.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/dbase_code_page.h"
#include "platform/table/work_area.h"

namespace {

constexpr int kHelpTopic = 121;
// The preview's header: blue text on light grey (Windows colour numbers).
constexpr long kHeaderBack = 12632256;
constexpr long kHeaderFore = 16711680;

// The progress bar (28) and status text (1010) as the import's meter.
class BarMeter : public Meter
{
public:
  explicit BarMeter(QProgressBar* bar) : m_bar(bar) {}
  void setTotal(long total) override
  {
    m_bar->setRange(0, static_cast<int>(std::min<long>(total, 1 << 30)));
  }
  void set(long position) override
  {
    m_bar->setValue(static_cast<int>(std::min<long>(position, 1 << 30)));
    ui().processEvents();
  }
  void setText(const std::string&) override {}
  bool cancelled() const override { return false; }
  void cancel() override {}

private:
  QProgressBar* m_bar;
};

QComboBox* fieldCombo(int number, QWidget* parent)
{
  auto* combo = new QComboBox(parent);
  combo->setObjectName(dialog_controls::controlName(number));
  return combo;
}

void fill(QComboBox* combo, const std::vector<std::string>& fields)
{
  combo->clear();
  for (const std::string& f : fields)
    combo->addItem(toQt(f));
  combo->setCurrentIndex(fields.empty() ? -1 : 0);
}

std::vector<WorkAreaModel::Column> previewColumns(const std::vector<std::string>& fields)
{
  std::vector<WorkAreaModel::Column> columns;
  for (const std::string& field : fields) {
    WorkAreaModel::Column c;
    c.title = field;
    c.text = [field](WorkArea& area) {
      const int i = area.fieldIndex(field);
      if (i < 0)
        return std::string();
      const DbfField& f = area.fields()[static_cast<size_t>(i)];
      std::string text;
      if (f.type == 'M')
        area.getMemo(i, text);
      else
        text = area.getString(i);
      return codepage::tableTextToAnsi(xbase_text::trimRight(text), area.codePage());
    };
    c.headerForeground = qtColor(kHeaderFore);
    columns.push_back(std::move(c));
  }
  return columns;
}

} // namespace

ImportSpeciesListDialog::ImportSpeciesListDialog(const std::string& title, const std::vector<std::string>& fields,
                                                 FloraDialogs::ImportAction run, QWidget* parent)
    : QDialog(parent), m_fields(fields), m_run(std::move(run))
{
  using namespace dialog_controls;
  setObjectName("Import_Specieslist");
  setWindowTitle(toQt(title));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  m_name = new QLineEdit(this);
  m_name->setObjectName(controlName(24));
  m_name->setMaxLength(255);
  grid->addWidget(new QLabel("Name of the new species list", this), 0, 0);
  grid->addWidget(m_name, 0, 1);
  m_nameField = fieldCombo(30, this);
  fill(m_nameField, m_fields);
  grid->addWidget(new QLabel("Field with species names", this), 1, 0);
  grid->addWidget(m_nameField, 1, 1);
  addFieldChoice(16, "Synonyms included", 17, grid, 2);
  addFieldChoice(18, "Species numbers included", 21, grid, 3);
  addFieldChoice(19, "7 character abbreviation included", 22, grid, 4);
  addFieldChoice(20, "Common names included", 23, grid, 5);
  grid->addWidget(numberedCheckBox("Genus names included", 27, false, this), 6, 0);
  grid->addWidget(numberedCheckBox("Author citation included", 29, false, this), 7, 0);
  grid->addWidget(numberedCheckBox("Create protected  list", 32, false, this), 8, 0);
  layout->addLayout(grid);

  m_preview = new QTableView(this);
  m_preview->setObjectName(controlName(31));
  m_preview->setModel(new WorkAreaModel(kImportSource, previewColumns(m_fields), m_preview));
  m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_preview->horizontalHeader()->setStyleSheet(
      QString("QHeaderView::section { background-color: %1; }").arg(qtColor(kHeaderBack).name()));
  m_preview->verticalHeader()->hide();
  m_preview->setWordWrap(false);
  // Columns as wide as their field (at most 40 characters), measured once rather than from every row.
  if (const WorkArea* source = Workspace::instance().area(kImportSource)) {
    const QFontMetrics metrics(m_preview->font());
    for (size_t i = 0; i < source->fields().size(); ++i) {
      const int chars = std::clamp(std::max(source->fields()[i].length, static_cast<int>(source->fields()[i].name.size())), 4, 40);
      m_preview->setColumnWidth(static_cast<int>(i), metrics.horizontalAdvance(QString(chars, 'n')) + 8);
    }
  }
  m_preview->setMinimumSize(560, 180);
  layout->addWidget(m_preview, 1);

  m_progress = new QProgressBar(this);
  m_progress->setObjectName(controlName(28));
  m_progress->setTextVisible(false);
  m_progress->setValue(0);
  m_status = new QLabel(this);
  m_status->setObjectName(controlName(1010));
  layout->addWidget(m_progress);
  layout->addWidget(m_status);

  const ButtonRow row = buttonRow(this, "&Import", true, kHelpTopic);
  row.ok->setDefault(false);
  layout->addLayout(row.layout);
  connect(row.ok, &QPushButton::clicked, this, &ImportSpeciesListDialog::onImport);
}

QCheckBox* ImportSpeciesListDialog::addFieldChoice(int check, const char* text, int combo, QGridLayout* grid, int row)
{
  auto* box = dialog_controls::numberedCheckBox(text, check, false, this);
  auto* fieldBox = fieldCombo(combo, this);
  fieldBox->setEnabled(false);
  grid->addWidget(box, row, 0);
  grid->addWidget(fieldBox, row, 1);
  connect(box, &QCheckBox::toggled, this, [this, fieldBox](bool on) {
    fieldBox->setEnabled(on);
    if (on)
      fill(fieldBox, m_fields);
  });
  return box;
}

SpeciesListImport ImportSpeciesListDialog::choice() const
{
  const auto checked = [this](int number) {
    return findChild<QCheckBox*>(dialog_controls::controlName(number))->isChecked();
  };
  const auto field = [this](int number) {
    return fromQt(findChild<QComboBox*>(dialog_controls::controlName(number))->currentText());
  };
  SpeciesListImport c;
  c.name = dialog_controls::trimmedText(m_name);
  c.synonyms = checked(16);
  c.synonymField = c.synonyms ? field(17) : std::string();
  c.numbers = checked(18);
  c.numberField = c.numbers ? field(21) : std::string();
  c.codes = checked(19);
  c.codeField = c.codes ? field(22) : std::string();
  c.commonNames = checked(20);
  c.commonField = c.commonNames ? field(23) : std::string();
  c.nameField = fromQt(m_nameField->currentText());
  c.genusIncluded = checked(27);
  c.authorIncluded = checked(29);
  c.protect = checked(32);
  return c;
}

void ImportSpeciesListDialog::onImport()
{
  BarMeter meter(m_progress);
  const auto say = [this](const std::string& text) {
    m_status->setText(toQt(text));
    ui().processEvents();
  };
  if (!m_run(choice(), &meter, say))
    return;
  m_ran = true;
  accept();
}
