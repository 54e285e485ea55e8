#include "releves/gui/layer_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/text/xbase_text.h"

using dialog_controls::controlName;

namespace {

const char* const kLayerNames[9] = {"Tree layers (high)", "Tree layers -middle-", "Tree layers -low-",
                                    "Shrub layer (high)", "Shrub layer -low-",    "Herb layer",
                                    "Juvenile",           "Seedling (< 1 year)",  "Moss layer"};

bool isNumeric(const EcoEntry& e) { return e.type == 'N' || e.type == 'F'; }

} // namespace

CombineLayersDialog::CombineLayersDialog(const LayerCombination& choice, QWidget* parent) : QDialog(parent)
{
  setObjectName("Combine_Layers");
  setWindowTitle("Combine and/or exclude layers");
  auto* layout = new QVBoxLayout(this);
  m_combine = new QCheckBox("Combine all (other) layers ", this);
  m_combine->setObjectName(controlName(101));
  m_combine->setChecked(choice.combine);
  layout->addWidget(m_combine);
  auto* box = new QGridLayout;
  box->addWidget(new QLabel("Exclude:", this), 0, 0);
  for (size_t i = 0; i < m_layers.size(); ++i) {
    m_layers[i] = new QCheckBox(kLayerNames[i], this);
    m_layers[i]->setObjectName(controlName(103 + static_cast<int>(i)));
    m_layers[i]->setChecked(choice.layers[i]);
    box->addWidget(m_layers[i], static_cast<int>(i) + 1, 0);
  }
  layout->addLayout(box);
  const dialog_controls::ButtonRow row = dialog_controls::buttonRow(this, "OK", true);
  row.ok->setObjectName(controlName(1001));
  layout->addLayout(row.layout);
  connect(row.ok, &QPushButton::clicked, this, &QDialog::accept);
}

LayerCombination CombineLayersDialog::choice() const
{
  LayerCombination c;
  c.combine = m_combine->isChecked();
  for (size_t i = 0; i < m_layers.size(); ++i)
    c.layers[i] = m_layers[i]->isChecked();
  return c;
}

void runCombineLayers(LayerCombination& aCombine, QWidget* parent)
{
  CombineLayersDialog dialog(aCombine, parent);
  aCombine = dialog.exec() == QDialog::Accepted ? dialog.choice() : LayerCombination{};
}

ExcludeSpeciesDialog::ExcludeSpeciesDialog(const EcoConfiguration& fields, const SpeciesExclusion& previous,
                                           QWidget* parent)
    : QDialog(parent), m_fields(fields)
{
  setObjectName("Dialog_Export_Cornell_Exclude");
  setWindowTitle("Create list ");
  auto* layout = new QGridLayout(this);
  m_field = new QComboBox(this);
  m_field->setObjectName(controlName(105));
  for (const EcoEntry& e : fields)
    m_field->addItem(toQt(xbase_text::trim(e.longAlias)));
  layout->addWidget(new QLabel("Ecological field", this), 0, 0);
  layout->addWidget(m_field, 0, 1, 1, 2);
  m_value = new QLineEdit(this);
  m_value->setObjectName(controlName(101));
  layout->addWidget(new QLabel("Value", this), 1, 0);
  layout->addWidget(m_value, 1, 1);
  auto* add = dialog_controls::numberedButton("&Add >>", 102, this);
  m_remove = dialog_controls::numberedButton("&Remove <<", 103, this);
  auto* moves = new QVBoxLayout;
  moves->addWidget(add);
  moves->addWidget(m_remove);
  moves->addStretch();
  layout->addLayout(moves, 2, 0);
  m_values = new QListWidget(this);
  m_values->setObjectName(controlName(104));
  layout->addWidget(m_values, 2, 1, 1, 2);
  const dialog_controls::ButtonRow row = dialog_controls::buttonRow(this, "&OK", true, 106);
  layout->addLayout(row.layout, 3, 0, 1, 3);
  connect(row.ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(add, &QPushButton::clicked, this, &ExcludeSpeciesDialog::addValue);
  connect(m_remove, &QPushButton::clicked, this, &ExcludeSpeciesDialog::removeValue);
  connect(m_value, &QLineEdit::returnPressed, this, &ExcludeSpeciesDialog::addValue);

  if (previous.field >= 1 && previous.field <= static_cast<int>(fields.size()))
    m_field->setCurrentIndex(previous.field - 1);
  fieldChanged();
  if (previous.field == m_field->currentIndex() + 1)
    for (const std::string& v : previous.values)
      m_values->addItem(toQt(v));
  m_remove->setEnabled(m_values->count() > 0);
  connect(m_field, &QComboBox::currentIndexChanged, this, [this] {
    m_values->clear();
    fieldChanged();
  });
}

void ExcludeSpeciesDialog::fieldChanged()
{
  const int i = m_field->currentIndex();
  m_value->clear();
  m_value->setValidator(nullptr);
  if (i < 0 || i >= static_cast<int>(m_fields.size()))
    return;
  const EcoEntry& e = m_fields[static_cast<size_t>(i)];
  m_value->setMaxLength(std::max(1, e.width));
  if (isNumeric(e)) {
    auto* validator = new QDoubleValidator(m_value);
    validator->setDecimals(e.decimals);
    validator->setLocale(QLocale::c());
    m_value->setValidator(validator);
    m_value->setText("0");
  }
  m_remove->setEnabled(false);
}

void ExcludeSpeciesDialog::addValue()
{
  const QString value = m_value->text().trimmed();
  if (!value.isEmpty())
    m_values->addItem(value);
  fieldChanged();
  m_remove->setEnabled(m_values->count() > 0);
  m_value->setFocus();
}

void ExcludeSpeciesDialog::removeValue()
{
  delete m_values->takeItem(m_values->currentRow() >= 0 ? m_values->currentRow() : m_values->count() - 1);
  m_remove->setEnabled(m_values->count() > 0);
}

SpeciesExclusion ExcludeSpeciesDialog::result() const
{
  SpeciesExclusion exclusion;
  const int i = m_field->currentIndex();
  if (i < 0 || m_values->count() == 0)
    return exclusion;
  exclusion.field = i + 1;
  exclusion.numeric = isNumeric(m_fields[static_cast<size_t>(i)]);
  for (int r = 0; r < m_values->count(); ++r) {
    std::string v = xbase_text::trimRight(fromQt(m_values->item(r)->text()));
    if (exclusion.numeric)
      v = xbase_text::numberText(std::atof(v.c_str()), 8);
    exclusion.values.push_back(v);
  }
  return exclusion;
}

SpeciesExclusion Exclude(const EcoConfiguration& fields, const SpeciesExclusion& previous, QWidget* parent)
{
  ExcludeSpeciesDialog dialog(fields, previous, parent);
  if (dialog.exec() != QDialog::Accepted)
    return previous;
  SpeciesExclusion chosen = dialog.result();
  return chosen.empty() ? previous : chosen;
}
