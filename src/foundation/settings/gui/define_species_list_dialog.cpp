/*
 * Offers a database's species list, dictionary and distribution map in three combo boxes. The
 * constructor fills them and disables those that leave nothing to choose; chosen() turns the
 * selections back into texts for the caller. Both sides rely on the default dictionary being the
 * first item of its box.
 */
#include "foundation/settings/gui/define_species_list_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/dialog_geometry.h"
#include "foundation/ui/gui/qt_convert.h"
#include "platform/codepage/codepage.h"

using namespace dialog_controls;

namespace {

constexpr int kHelpTopic = 111;
const char* const kDefaultDictionary = "Default dictionary";

QComboBox* comboBox(int number, const std::vector<std::string>& items, QWidget* parent)
{
  auto* box = new QComboBox(parent);
  box->setObjectName(controlName(number));
  for (const std::string& item : items)
    box->addItem(toQt(item));
  return box;
}

} // namespace

DefineSpeciesListDialog::DefineSpeciesListDialog(const std::string& database, const std::vector<std::string>& lists,
                                                 const std::string& list,
                                                 const std::vector<std::string>& dictionaries,
                                                 const std::vector<std::string>& maps, QWidget* parent)
    : QDialog(parent)
{
  setWindowTitle(toQt(codepage::upper(database) + ": define species list, dbase dictionary and distribution map"));
  setFont(dialog_geometry::dialogFont("Ms Sans Serif", -8));
  // Wide enough for the caption, which names the database.
  setMinimumWidth(dialog_geometry::px(360));
  auto* form = new QFormLayout(this);

  m_lists = comboBox(101, lists, this);
  // The match ignores case. findText gives -1 for a list that is not there, which max turns into
  // 0, the first item.
  m_lists->setCurrentIndex(std::max(0, m_lists->findText(toQt(list), Qt::MatchFixedString)));
  m_lists->setEnabled(!lists.empty());
  // The default entry is put in front, so this box is never empty and offers a choice only from
  // two items on: one folder in `dictionaries` makes two.
  std::vector<std::string> dicts = {kDefaultDictionary};
  dicts.insert(dicts.end(), dictionaries.begin(), dictionaries.end());
  m_dictionaries = comboBox(103, dicts, this);
  m_dictionaries->setEnabled(dicts.size() > 1);
  // No current map is passed in, so the box starts on the first one, as QComboBox does when items
  // are added to an empty box.
  m_maps = comboBox(102, maps, this);
  m_maps->setEnabled(!maps.empty());
  form->addRow("Species list", m_lists);
  form->addRow("Database dictionary", m_dictionaries);
  form->addRow("Distribution map", m_maps);

  const ButtonRow buttons = buttonRow(this, "&OK", false, kHelpTopic);
  form->addRow(buttons.layout);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
}

void DefineSpeciesListDialog::chosen(std::string& list, std::string& dictionary, std::string& map) const
{
  if (m_lists->count() > 0)
    list = fromQt(m_lists->currentText());
  // The test is on the index, not the text: index 0 gives an empty text and the caption itself is
  // not handed out, while index 1 gives the first folder in `dictionaries`.
  dictionary = m_dictionaries->currentIndex() <= 0 ? std::string() : fromQt(m_dictionaries->currentText());
  if (m_maps->count() > 0)
    map = fromQt(m_maps->currentText());
}
