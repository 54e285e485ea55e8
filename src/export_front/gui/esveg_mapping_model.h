#pragma once
// EsvegMappingModel: the rows of the survey export's mapping as the dialog's browse shows and edits them, each edit checked as it is made.

#include <string>
#include <utility>
#include <vector>

#include <QAbstractTableModel>

#include "databank/esveg_mapping.h"

class EsvegMappingModel : public QAbstractTableModel
{
  Q_OBJECT
public:
  enum Column
  {
    Element,
    Type,
    Description,
    Mapping,
    Measure,
    DefaultValue,
    ColumnCount
  };

  // Edits `rows` in place; `choices` are the {code, text} pairs the mapping
  // column offers after the empty choice. `mappingTitle` heads that column.
  EsvegMappingModel(std::vector<EsvegMappingRow>& rows, std::vector<std::pair<std::string, std::string>> choices,
                    QString mappingTitle, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // The value goes through the cell's check; a refused value leaves the cell empty.
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // What the editors of the mapping and measure columns offer: {code, text}, the empty choice first.
  std::vector<std::pair<std::string, std::string>> mappingChoices() const;
  static std::vector<std::pair<std::string, std::string>> measureChoices();
  // The widths of the columns in pixels.
  static int columnWidth(int column);
  // The longest default value a row takes.
  int valueLength(int row) const;

private:
  std::string textOf(const std::vector<std::pair<std::string, std::string>>& choices, const std::string& code) const;

  std::vector<EsvegMappingRow>& m_rows;
  std::vector<std::pair<std::string, std::string>> m_choices;
  QString m_mappingTitle;
};
