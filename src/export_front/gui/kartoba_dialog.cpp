/*
 * Builds the form for the export to Kartoba, with its Dutch captions. The constructor adds the
 * rows from top to bottom; addFieldRow() and addFileRow() each put one row into the options layout
 * of the base dialog and return the control that holds the value. The vegetation type fields are
 * chosen from the header dictionary, the two databases through a file dialog.
 */
#include "export_front/gui/kartoba_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"

namespace {

// The dialog has no help page.
constexpr int kNoHelp = 0;
// Description and pattern are separated by bars, the form in which GETFILE is given its filter.
constexpr const char* kAccessFiles = "Access database (*.mdb) |*.mdb|";

// The labels of the header dictionary.
QStringList headerLabels()
{
  QStringList labels;
  const GLOBAL* g = OGLOBAL();
  // kHeaderGroup counts from 1, hence the minus one below. The size is tested first, so without
  // settings or with too short a dictionary the list comes back empty and the combo boxes have no
  // entries.
  if (g && g->aDict.size() >= static_cast<size_t>(dict::kHeaderGroup))
    for (const DictEntry& entry : g->aDict[dict::kHeaderGroup - 1])
      labels << toQt(export_front::fieldLabel(entry));
  return labels;
}

} // namespace

KartobaDialog::KartobaDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export naar Kartoba", kNoHelp, "", parent, false)
{
  setObjectName("Dialog_Export_Kartoba");
  setMinimumWidth(export_controls::kDialogWidth);
  // Read once and used for both combo boxes, so the same row means the same field in each.
  const QStringList fields = headerLabels();
  m_local = addFieldRow("Veld met lokaal vegetatietype", 103, fields);
  m_national = addFieldRow("Veld met landelijk vegetatietype", 104, fields);
  m_project = addFileRow("Projectdatabase", 105, 106);
  m_catalogue = addFileRow("Catalogus", 107, 108);
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("Deelproject", this));
  m_subProject = new QComboBox(this);
  m_subProject->setObjectName(dialog_controls::controlName(109));
  row->addWidget(m_subProject, 1);
  optionsLayout()->addLayout(row);
}

// Filling an empty combo box makes its first entry current, so with a header dictionary at hand a
// field is chosen from the start.
QComboBox* KartobaDialog::addFieldRow(const QString& label, int number, const QStringList& fields)
{
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(label, this));
  auto* combo = new QComboBox(this);
  combo->setObjectName(dialog_controls::controlName(number));
  combo->addItems(fields);
  row->addWidget(combo, 1);
  optionsLayout()->addLayout(row);
  return combo;
}

QLineEdit* KartobaDialog::addFileRow(const QString& label, int number, int button)
{
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(label, this));
  auto* field = new QLineEdit(this);
  field->setObjectName(dialog_controls::controlName(number));
  // The path cannot be typed; it gets in through the button beside it.
  field->setReadOnly(true);
  row->addWidget(field, 1);
  auto* pick = dialog_controls::numberedButton("...", button, this);
  // Keeps the button narrow, at three times the width of its dots: 9 pixels of text allow 27.
  pick->setMaximumWidth(pick->fontMetrics().horizontalAdvance("...") * 3);
  // The field pointer and the label are captured by value, because the click comes long after this
  // method has returned and its label reference may be gone.
  connect(pick, &QPushButton::clicked, this, [field, label] {
    const std::string file = GETFILE(kAccessFiles, fromQt(label));
    // An empty answer leaves the path chosen before in place.
    if (!file.empty())
      field->setText(toQt(file));
  });
  row->addWidget(pick);
  optionsLayout()->addLayout(row);
  return field;
}
