/*
 * Builds the dialog for the EsVeg XML export: a project code, a validation switch and two editable
 * tables that map survey elements to header and species fields. Each table is a view on an
 * EsvegMappingModel that works directly on the exporter's mapping rows, with MappingDelegate
 * supplying the cell editors. Table edits therefore reach the exporter as they are made, while the
 * project code and the switch are stored only by collectOptions(). The mapping must be loaded
 * before the dialog is constructed.
 */
#include "export_front/gui/esveg_export_dialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "databank/exp_xml_esveg.h"
#include "export_front/export.h"
#include "export_front/gui/esveg_mapping_model.h"
#include "export_front/gui/export_controls.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

constexpr int kHelpTopic = 138;
constexpr int kProjectWidth = 6;
// The first 36 header fields count as standard; userHeaderFields() offers those from index 36 on,
// and none when there are 36 or fewer.
constexpr size_t kStandardHeader = 36;
const char* const kStandardSpecies[] = {"RELEVE_NR", "SPECIES_NR", "COVER_CODE", "LAYER"};

// The editors of the browse: lists for the mapping and the measure, a line for the default value.
class MappingDelegate : public QStyledItemDelegate
{
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // The cast is unchecked: it holds because browse() sets the model straight on the view. A
    // proxy model in between would break it.
    const auto* model = static_cast<const EsvegMappingModel*>(index.model());
    if (index.column() == EsvegMappingModel::DefaultValue) {
      auto* edit = new QLineEdit(parent);
      // A length of 0 means no limit is known for the row, and the edit keeps Qt's default
      // maximum.
      if (const int length = model->valueLength(index.row()); length > 0)
        edit->setMaxLength(length);
      return edit;
    }
    if (index.column() != EsvegMappingModel::Mapping && index.column() != EsvegMappingModel::Measure)
      return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    const auto choices =
        index.column() == EsvegMappingModel::Mapping ? model->mappingChoices() : EsvegMappingModel::measureChoices();
    // Each item shows the text and carries the code as its data; the two methods below load and
    // store by that code, not by the visible text.
    for (const auto& [code, text] : choices)
      combo->addItem(toQt(text), toQt(code));
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    // A code that is not among the choices makes findData() return -1, which is raised to 0, the
    // empty choice. Line edits fail the cast and go through the base class.
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      combo->setCurrentIndex(std::max(0, combo->findData(index.data(Qt::EditRole))));
    else
      QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    if (auto* combo = qobject_cast<QComboBox*>(editor))
      model->setData(index, combo->currentData(), Qt::EditRole);
    else
      QStyledItemDelegate::setModelData(editor, model, index);
  }
};

std::vector<std::pair<std::string, std::string>> plotChoices(const std::vector<std::string>& fields)
{
  // The strata come first, followed by the user's header fields, whose name serves as both code
  // and text.
  std::vector<std::pair<std::string, std::string>> choices = esveg_cells::strata();
  for (const std::string& f : fields)
    choices.push_back({f, f});
  return choices;
}

std::vector<std::string> userHeaderFields(const EXPORT& exporter)
{
  std::vector<std::string> fields;
  for (size_t i = kStandardHeader; i < exporter.aCumHabFlds.size(); ++i)
    fields.push_back(exporter.aCumHabFlds[i].name);
  return fields;
}

std::vector<std::pair<std::string, std::string>> coverChoices(const EXPORT& exporter)
{
  std::vector<std::pair<std::string, std::string>> choices;
  // The comparison is made in upper case, so a field named "layer" is left out as well; the fields
  // that remain keep their own spelling.
  for (const DbfField& f : exporter.aCumAbuFlds)
    if (std::find(std::begin(kStandardSpecies), std::end(kStandardSpecies), codepage::upper(f.name)) ==
        std::end(kStandardSpecies))
      choices.push_back({f.name, f.name});
  return choices;
}

// The user's name cut or padded to the six characters of a project code.
std::string defaultProject() { return xbase_text::padRight(paths::userName(), kProjectWidth); }

} // namespace

// Makes the label text from the field names in lower case: SOIL and PH end it with "(2 fields:
// soil, ph)", a single name with "(1 field: soil)".
std::string EsvegExportDialog::fieldsText(const std::vector<std::string>& fields)
{
  const std::string text = "Mapping of ESVeg elements to non-standard Quadrell fields";
  if (fields.empty())
    return text + " (0 fields)";
  std::string names;
  for (const std::string& f : fields)
    names += (names.empty() ? "" : ", ") + codepage::lower(f);
  return text + "(" + std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") + ": " + names + ")";
}

EsvegExportDialog::EsvegExportDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to EsVeg compatible XML file", kHelpTopic, "qdexport.xml", parent)
{
  setObjectName("Dialog_Export_Xml_ESVeg");
  QVBoxLayout* layout = optionsLayout();
  auto* projectRow = new QHBoxLayout;
  projectRow->addWidget(new QLabel("Project code (max. 6 characters)", this));
  m_project = new QLineEdit(toQt(xbase_text::trim(defaultProject())), this);
  m_project->setObjectName(dialog_controls::controlName(103));
  m_project->setMaxLength(kProjectWidth);
  projectRow->addWidget(m_project);
  projectRow->addStretch(1);
  layout->addLayout(projectRow);
  m_validate = export_controls::checkBox("Validate XML", 106, true, this);
  layout->addWidget(m_validate);
  const std::vector<std::string> fields = userHeaderFields(exporter);
  m_fields = new QLabel(toQt(fieldsText(fields)), this);
  m_fields->setWordWrap(true);
  layout->addWidget(m_fields);
  // The model keeps a reference to these rows, so the exporter must outlive the dialog and the
  // rows must not be added or removed while it is open.
  auto* plotModel = new EsvegMappingModel(exporter.aEsvegMapping.plotRows, plotChoices(fields),
                                          "Quadrell stratum/field", this);
  m_plotBrowse = browse(plotModel, 105);
  // Without user-defined header fields the whole plot table is disabled, including the choice of
  // strata.
  m_plotBrowse->setEnabled(!fields.empty());
  layout->addWidget(m_plotBrowse, 2);
  auto* coverModel = new EsvegMappingModel(exporter.aEsvegMapping.coverRows, coverChoices(exporter),
                                           "Quadrell field", this);
  m_coverBrowse = browse(coverModel, 136);
  layout->addWidget(m_coverBrowse, 1);
}

QTableView* EsvegExportDialog::browse(EsvegMappingModel* model, int number)
{
  auto* view = new QTableView(this);
  view->setObjectName(dialog_controls::controlName(number));
  view->setModel(model);
  // A view does not take ownership of its delegate; the view as parent is what gets it deleted.
  view->setItemDelegate(new MappingDelegate(view));
  // A cell opens its editor as soon as it becomes current; the model's flags() keep the first
  // three columns read-only.
  view->setEditTriggers(QAbstractItemView::AllEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectItems);
  view->verticalHeader()->hide();
  int width = 0;
  // The given widths, widened where the column's title needs more.
  for (int c = 0; c < EsvegMappingModel::ColumnCount; ++c) {
    // The size hint comes from the header titles, so the model has to be set before this loop. The
    // given widths add up to 700 pixels, which makes the minimum width below at least 724.
    const int needed = std::max(EsvegMappingModel::columnWidth(c), view->horizontalHeader()->sectionSizeHint(c));
    view->setColumnWidth(c, needed);
    width += needed;
  }
  view->setMinimumWidth(width + 24);
  return view;
}

// Checks the plot rows together with the project code; the cover rows are not passed on.
bool EsvegExportDialog::checkOptions()
{
  return INPUTESVEGOKE(exporter().aEsvegMapping.plotRows, dialog_controls::trimmedText(m_project));
}

void EsvegExportDialog::collectOptions()
{
  // Read from the array first, so that options without a widget here keep their values.
  EsvegOptions options = EsvegOptions::fromInfo(exporter().aInfo);
  options.projectCode = dialog_controls::trimmedText(m_project);
  options.validate = m_validate->isChecked();
  fillInfo([&](std::vector<XbValue>& info) { options.toInfo(info); });
}
