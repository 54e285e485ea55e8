/*
 * Presents a vector of mapping rows as an editable Qt table. The rows belong to the caller and are
 * changed in place through a reference, so there is no separate step to save them. Mapping and
 * measure cells have two faces: data() gives the readable text for display and the stored code for
 * editing, and setData() takes a code back. Every edit passes through a check in esveg_cells
 * before it reaches the row.
 */
#include "export_front/gui/esveg_mapping_model.h"

#include "foundation/text/xbase_text.h"
#include "foundation/ui/gui/qt_convert.h"

namespace {

struct ColumnSpec
{
  const char* title;
  int width;
};
// The order must follow the Column enum, which indexes this table. The title of the mapping column
// is blank because headerData() puts m_mappingTitle there.
const ColumnSpec kColumns[] = {{"ESVeg element", 120},          {"Type", 80},
                               {"ESVeg element description", 180}, {"", 120},
                               {"Quadrell measure", 100},       {"Default value", 100}};

} // namespace

EsvegMappingModel::EsvegMappingModel(std::vector<EsvegMappingRow>& rows,
                                     std::vector<std::pair<std::string, std::string>> choices, QString mappingTitle,
                                     QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows), m_choices(std::move(choices)), m_mappingTitle(std::move(mappingTitle))
{
}

int EsvegMappingModel::rowCount(const QModelIndex& parent) const
{
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int EsvegMappingModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

std::string EsvegMappingModel::textOf(const std::vector<std::pair<std::string, std::string>>& choices,
                                      const std::string& code) const
{
  for (const auto& [value, text] : choices)
    if (value == code)
      return text;
  // A code without a matching choice is shown as it is, so an unknown mapping stays visible.
  return code;
}

QVariant EsvegMappingModel::data(const QModelIndex& index, int role) const
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid) || (role != Qt::DisplayRole && role != Qt::EditRole))
    return {};
  const EsvegMappingRow& row = m_rows[static_cast<size_t>(index.row())];
  // The editors look their item up by code, so the edit role must not return the display text.
  const bool edit = role == Qt::EditRole;
  switch (index.column()) {
  case Element: return toQt(row.element);
  case Type: return toQt(row.type);
  case Description: return toQt(row.description);
  case Mapping: return toQt(edit ? row.mapping : textOf(mappingChoices(), row.mapping));
  case Measure: return toQt(edit ? row.measure : textOf(measureChoices(), row.measure));
  case DefaultValue: return toQt(xbase_text::trim(row.defaultValue));
  default: return {};
  }
}

QVariant EsvegMappingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
    return {};
  return section == Mapping ? m_mappingTitle : QString(kColumns[section].title);
}

Qt::ItemFlags EsvegMappingModel::flags(const QModelIndex& index) const
{
  if (!index.isValid())
    return Qt::NoItemFlags;
  const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Relies on the enum order: Mapping, Measure and DefaultValue are the last three columns, and
  // setData() uses the same limit.
  return index.column() >= Mapping ? base | Qt::ItemIsEditable : base;
}

bool EsvegMappingModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::EditRole || index.column() < Mapping)
    return false;
  EsvegMappingRow& row = m_rows[static_cast<size_t>(index.row())];
  const std::string text = fromQt(value.toString());
  // The edit functions get the whole row besides the new text. The default value is padded to the
  // row's value length, and data() trims it again, so the padding does not show in the table.
  if (index.column() == Mapping)
    row.mapping = esveg_cells::mappingEdit(row, text);
  else if (index.column() == Measure)
    row.measure = esveg_cells::measureEdit(row, text);
  else
    row.defaultValue = xbase_text::padRight(esveg_cells::defaultEdit(row, text), valueLength(index.row()));
  // Sent even when the check replaced the entered value, so the view shows what was stored rather
  // than what was typed.
  emit dataChanged(index, index);
  return true;
}

std::vector<std::pair<std::string, std::string>> EsvegMappingModel::mappingChoices() const
{
  std::vector<std::pair<std::string, std::string>> choices = {{"", ""}};
  choices.insert(choices.end(), m_choices.begin(), m_choices.end());
  return choices;
}

std::vector<std::pair<std::string, std::string>> EsvegMappingModel::measureChoices()
{
  std::vector<std::pair<std::string, std::string>> choices = {{"", ""}};
  const auto& measures = esveg_cells::measures();
  choices.insert(choices.end(), measures.begin(), measures.end());
  return choices;
}

int EsvegMappingModel::columnWidth(int column)
{
  return column >= 0 && column < ColumnCount ? kColumns[column].width : 0;
}

// Depends on the row's type; a row out of range gives 0, which the line editor takes as no limit.
int EsvegMappingModel::valueLength(int row) const
{
  return row >= 0 && row < rowCount() ? ESVEGVALUELENGTH(m_rows[static_cast<size_t>(row)].type) : 0;
}
