/*
 * Offers the delimiter and the decimal sign as two radio groups and edits its own copy of the
 * number format. A click hands the chosen text to the format, and showFormat() then sets both
 * groups from it, so a change the format makes to the other sign becomes visible too. The caller
 * takes the result from format() after OK.
 */
#include "foundation/settings/gui/define_format_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/dialog_geometry.h"

using namespace dialog_controls;

namespace {

struct Option
{
  int control;
  const char* value;
  const char* text;
};

// The order matters: an entry's index is its button id, and the first entry stands in for a value
// that is not listed.
const Option kDelimiters[] = {
    {101, ",", "Comma"}, {102, "\t", "Tab"}, {103, ";", "Semicolon"}, {104, " ", "Blank"}};
const Option kDecimals[] = {{106, ".", "123.456"}, {107, ",", "123,456"}};

template <size_t N>
QButtonGroup* radioGroup(const Option (&options)[N], QGroupBox* box, QWidget* owner)
{
  auto* group = new QButtonGroup(owner);
  auto* column = new QVBoxLayout(box);
  for (size_t i = 0; i < N; ++i) {
    auto* radio = new QRadioButton(options[i].text, box);
    radio->setObjectName(controlName(options[i].control));
    // The index is given as the id because the click handlers use it to look up the table; ids
    // that QButtonGroup assigns itself are negative.
    group->addButton(radio, static_cast<int>(i));
    column->addWidget(radio);
  }
  return group;
}

// Finds the index of a stored text: ";" gives 2 among the delimiters, and an unlisted text gives
// 0, the comma.
template <size_t N>
int position(const Option (&options)[N], const std::string& value)
{
  for (size_t i = 0; i < N; ++i)
    if (value == options[i].value)
      return static_cast<int>(i);
  return 0;
}

} // namespace

DefineFormatDialog::DefineFormatDialog(const NumberFormat& format, QWidget* parent)
    : QDialog(parent), m_format(format)
{
  setWindowTitle("Define format");
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  auto* grid = new QGridLayout(this);
  auto* delimiterBox = new QGroupBox("Delimiter", this);
  auto* decimalBox = new QGroupBox("Decimal sign", this);
  m_delimiters = radioGroup(kDelimiters, delimiterBox, this);
  m_decimals = radioGroup(kDecimals, decimalBox, this);
  grid->addWidget(delimiterBox, 0, 0);
  grid->addWidget(decimalBox, 0, 1, Qt::AlignTop);

  const ButtonRow buttons = buttonRow(this, "&OK", true);
  grid->addLayout(buttons.layout, 1, 0, 1, 2);

  // idClicked reports user clicks only, so the setChecked calls in showFormat() do not start this
  // handler again.
  connect(m_delimiters, &QButtonGroup::idClicked, this, [this](int id) {
    m_format.chooseDelimiter(kDelimiters[id].value);
    showFormat();
  });
  connect(m_decimals, &QButtonGroup::idClicked, this, [this](int id) {
    m_format.chooseDecimal(kDecimals[id].value);
    showFormat();
  });
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
  // An unlisted sign is replaced in the format itself, so that OK without any click returns what
  // the buttons show.
  m_format.delimiter = kDelimiters[position(kDelimiters, m_format.delimiter)].value;
  m_format.decimal = kDecimals[position(kDecimals, m_format.decimal)].value;
  showFormat();
}

void DefineFormatDialog::showFormat()
{
  m_delimiters->button(position(kDelimiters, m_format.delimiter))->setChecked(true);
  m_decimals->button(position(kDecimals, m_format.decimal))->setChecked(true);
}
