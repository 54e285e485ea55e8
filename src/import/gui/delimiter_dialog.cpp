/*
 * Offers four delimiters as radio buttons and returns the position of the chosen one through the
 * hook that install() fills. Button i takes its caption from kDelimiterNames[i], so the position
 * from choice() is an index into that table and the two orders must stay the same.
 */
#include "import/gui/delimiter_dialog.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "import/imp_ascii.h"

namespace {

constexpr int kHelpTopic = 46;

} // namespace

DelimiterDialog::DelimiterDialog(QWidget* parent) : QDialog(parent)
{
  setObjectName("Import_Delimiter");
  setWindowTitle("Select delimiter used");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < 4; ++i) {
    // The first delimiter starts checked.
    m_choices[i] = dialog_controls::numberedRadioButton(ascii_import::kDelimiterNames[i], 101 + i, i == 0, this);
    layout->addWidget(m_choices[i]);
  }
  const dialog_controls::ButtonRow buttons = dialog_controls::buttonRow(this, "OK", true, kHelpTopic);
  layout->addLayout(buttons.layout);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

int DelimiterDialog::choice() const
{
  for (int i = 0; i < 4; ++i)
    if (m_choices[i]->isChecked())
      return i;
  return 0;
}

void DelimiterDialog::install()
{
  ascii_import::delimiterDialog() = []() -> std::optional<int> {
    DelimiterDialog dialog(QApplication::activeWindow());
    // Cancel returns no value, which differs from 0, the position of the first delimiter.
    if (dialog.exec() != QDialog::Accepted)
      return std::nullopt;
    return dialog.choice();
  };
}
