#pragma once
// _Dialog_Export_Header_Cornell: the user defines chosen header fields as numerical or nominal variables of the Cornell file.

#include <optional>
#include <vector>

#include <QDialog>

#include "export/header_cornell.h"

class QListWidget;
class QPushButton;

class HeaderVariablesDialog : public QDialog
{
  Q_OBJECT
public:
  explicit HeaderVariablesDialog(const std::vector<HeaderVariableField>& fields, QWidget* parent = nullptr);

  // One definition per field; nothing when the dialog was cancelled.
  std::optional<std::vector<HeaderVariable>> result() const;
  // Sets or clears the definition of field `row` (0-based), as the buttons and the Insert key do.
  void define(int row, HeaderVariable definition);
  void clear(int row);
  // OK: closes only when the label list can be built.
  void tryAccept();

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void showValues();
  void defineSelected(HeaderVariable::Kind kind);
  void updateRow(int row);

  std::vector<HeaderVariableField> m_fields;
  std::vector<HeaderVariable> m_definitions;
  QListWidget* m_labels;
  QListWidget* m_values;
  QPushButton* m_ok;
  bool m_accepted = false;
};

// The dialog as the header export asks for it.
std::optional<std::vector<HeaderVariable>> runHeaderVariables(const std::vector<HeaderVariableField>& fields);
