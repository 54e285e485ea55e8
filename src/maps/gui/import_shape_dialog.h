#pragma once
// Import_Shape: the header fields that take the X and Y coordinates of a point shapefile, and the fields that link its records to relevés.

#include <QDialog>

#include "maps/imp_shape.h"

class QComboBox;
class QLabel;
class QPushButton;

class ImportShapeDialog : public QDialog
{
  Q_OBJECT
public:
  ImportShapeDialog(const ImportShapeChoice& choice, QWidget* parent = nullptr);
  // The choice as the combo boxes hold it: 0 for a coordinate field not chosen.
  ImportShapeChoice choice() const;
  // Installs the dialog as the XY import's.
  static void install();

private:
  // Import is enabled only for coordinate fields the import accepts; the
  // line above the buttons says why it is not.
  void checkChoice();

  ImportShapeChoice m_choice;
  QComboBox* m_x = nullptr;
  QComboBox* m_y = nullptr;
  QComboBox* m_headerLink = nullptr;
  QComboBox* m_attributeLink = nullptr;
  QLabel* m_refusal = nullptr;
  QPushButton* m_import = nullptr;
};
