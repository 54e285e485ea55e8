#pragma once
// "Export_specieslist": the layout of a species-list export.

#include <QDialog>

class QRadioButton;

class ExportSpeciesListDialog : public QDialog
{
  Q_OBJECT

public:
  // `layout` (1 to 3) is chosen at first.
  explicit ExportSpeciesListDialog(int layout, QWidget* parent = nullptr);
  // The chosen layout: 1 "Full list", 2 "Limited list for JUICE", 3 "Limited list for TABWIN".
  int layout() const;

private:
  QRadioButton* m_layouts[3];
};
