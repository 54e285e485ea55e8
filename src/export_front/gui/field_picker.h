#pragma once
// FieldPicker: a multiple-selection field list with its "Load" and "Save" buttons, which keep the picked positions in the ini file.

#include <string>
#include <vector>

#include <QWidget>

#include "foundation/dictionary/dictionary_types.h"

class QListWidget;
class QPushButton;

// The positions are 1-based, in list order. The ini section is
// "Preferences"; the key is the dialog's ("Header data", "Ecological data").
class FieldPicker : public QWidget
{
  Q_OBJECT
public:
  FieldPicker(const std::vector<std::string>& labels, int listNumber, int loadNumber, int saveNumber,
              const std::string& iniKey, QWidget* parent = nullptr);

  std::vector<int> picked() const;
  void setPicked(const std::vector<int>& positions);
  // Reads and writes the saved positions as the buttons do.
  void load();
  void save();

  // The labels of dictionary entries (the field name where an entry has none).
  static std::vector<std::string> labelsOf(const DictGroup& fields);
  // The comma-separated list of positions and back; numbers outside 1..count are dropped.
  static std::string positionsText(const std::vector<int>& positions);
  static std::vector<int> parsePositions(const std::string& text, int count);

signals:
  void changed();

private:
  std::string storedText() const;
  void updateButtons();

  QListWidget* m_list;
  QPushButton* m_load;
  QPushButton* m_save;
  std::string m_key;
};
