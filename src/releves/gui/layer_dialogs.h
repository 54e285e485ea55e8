#pragma once
// The dialogs that the matrix exports share: which layers to combine or leave out, and which species to leave out by an ecological value.

#include <QDialog>

#include "releves/layer_combination.h"
#include "species/eco_config.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class CombineLayersDialog : public QDialog
{
  Q_OBJECT

public:
  CombineLayersDialog(const LayerCombination& choice, QWidget* parent = nullptr);
  LayerCombination choice() const;

private:
  QCheckBox* m_combine;
  std::array<QCheckBox*, 9> m_layers{};
};

// The dialog "Combine_Layers": OK keeps the choice, Cancel resets it to
// nothing combined and nothing left out.
void runCombineLayers(LayerCombination& aCombine, QWidget* parent = nullptr);

class ExcludeSpeciesDialog : public QDialog
{
  Q_OBJECT

public:
  // `fields`: the species list's ecological fields.
  ExcludeSpeciesDialog(const EcoConfiguration& fields, const SpeciesExclusion& previous, QWidget* parent = nullptr);
  // The chosen field and values; empty when no value was listed.
  SpeciesExclusion result() const;

private:
  void fieldChanged();
  void addValue();
  void removeValue();

  const EcoConfiguration& m_fields;
  QComboBox* m_field;
  QLineEdit* m_value;
  QListWidget* m_values;
  QPushButton* m_remove;
};

// The species exclusion (dialog "Dialog_Export_Cornell_Exclude"): the new
// exclusion on OK with at least one value, else `previous` unchanged.
SpeciesExclusion Exclude(const EcoConfiguration& fields, const SpeciesExclusion& previous, QWidget* parent = nullptr);
