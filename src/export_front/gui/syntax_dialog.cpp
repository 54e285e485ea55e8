/*
 * Asks for the file names, cover value scale and format of a SYNTAX export. The matrix file is
 * entered in a field of the base dialog, the three other files in m_files. A click on a format
 * replaces the suggested names through formatChosen, checkOptions passes the three extra entries
 * to filesAcceptable, and collectOptions copies the names and the two radio ids to the exporter's
 * aInfo.
 */
#include "export_front/gui/syntax_dialog.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QVBoxLayout>

#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/xbase_text.h"

namespace {

constexpr int kHelpTopic = 34;
constexpr int kOrdinal = 2;
constexpr int kSyntax2000 = 2;

// This class does not create the matrix entry, so it is looked up by object name among the
// dialog's children. findChild gives null when there is no such line edit.
QLineEdit* matrixField(QWidget* dialog) { return dialog->findChild<QLineEdit*>(dialog_controls::controlName(102)); }

} // namespace

SyntaxDialog::SyntaxDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to SYNTAX input files", kHelpTopic, "matrix.syn", parent)
{
  const std::pair<const char*, const char*> files[] = {
      {"Species file", "species.syn"}, {"Releves file", "releves.syn"}, {"Information file", "info.syn"}};
  // Control numbers follow the index: 0, 1 and 2 become 103, 104 and 105. The order of files must
  // match the use of m_files in formatChosen.
  for (size_t i = 0; i < m_files.size(); ++i)
    m_files[i] = export_controls::entryRow(optionsLayout(), files[i].first, static_cast<int>(103 + i), files[i].second,
                                           export_controls::kFileWidth, this);
  setMinimumWidth(export_controls::kDialogWidth);
  m_values = export_controls::radioGroup(
      optionsLayout(), "Cover values",
      {{107, "Percentages (0-100)"}, {108, "Ordinal (0-9)"}, {109, "Absence/Presence"}}, 1, this);
  m_format = export_controls::radioGroup(optionsLayout(), "Format", {{110, "SYNTAX 5"}, {111, "SYN-TAX 2000"}}, 1, this);
  // idClicked comes from user clicks and not from setChecked, so building the dialog does not call
  // EditPerc2Ord. Without a GLOBAL object the click only selects the scale.
  connect(m_values, &QButtonGroup::idClicked, this, [](int id) {
    if (id == kOrdinal)
      if (GLOBAL* g = OGLOBAL())
        g->EditPerc2Ord();
  });
  connect(m_format, &QButtonGroup::idClicked, this, [this](int id) { formatChosen(id); });
}

// Each format other than kSyntax2000 counts as SYNTAX 5. Names the user typed are overwritten:
// format 2 gives matrix.dat, columns.lab and rows.lab. The information entry is then disabled but
// keeps its text, which collectOptions still stores.
void SyntaxDialog::formatChosen(int format)
{
  const bool syntax5 = format != kSyntax2000;
  const char* names[] = {syntax5 ? "matrix.syn" : "matrix.dat", syntax5 ? "species.syn" : "columns.lab",
                         syntax5 ? "releves.syn" : "rows.lab"};
  dialog_controls::setEntryText(matrixField(this), names[0]);
  dialog_controls::setEntryText(m_files[0], names[1]);
  dialog_controls::setEntryText(m_files[1], names[2]);
  m_files[2]->setEnabled(syntax5);
}

bool SyntaxDialog::checkOptions()
{
  return export_controls::filesAcceptable(exporter(), {m_files.begin(), m_files.end()});
}

void SyntaxDialog::collectOptions()
{
  for (size_t i = 0; i < m_files.size(); ++i)
    option_slots::put(exporter().aInfo, 3 + i,
                      XbValue::text(export_front::padded(dialog_controls::trimmedText(m_files[i]))));
  option_slots::put(exporter().aInfo, 6, XbValue::number(m_values->checkedId()));
  option_slots::put(exporter().aInfo, 7, XbValue::number(m_format->checkedId()));
}
