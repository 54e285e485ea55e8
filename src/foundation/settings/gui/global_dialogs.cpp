/*
 * Connects the settings object with its dialogs: each run function fetches it with OGLOBAL(),
 * fills a dialog from it and returns false when there is none. Format and bounds are stored only
 * after OK, while the species-list choices go back to the caller through its arguments.
 * installGlobalDialogs sets the callbacks through which the settings object itself sounds the beep
 * and opens two of the dialogs.
 */
#include "foundation/settings/gui/global_dialogs.h"

#include <QApplication>

#include "foundation/settings/global.h"
#include "foundation/settings/gui/define_format_dialog.h"
#include "foundation/settings/gui/define_species_list_dialog.h"
#include "foundation/settings/gui/percentages_to_ordinal_dialog.h"

namespace {

QWidget* dialogParent() { return QApplication::activeWindow(); }

} // namespace

bool runDefFlora(const std::string& name, std::string& list, std::string& dictionary, std::string& map)
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return false;
  const std::vector<std::string> lists = g->floraNames ? g->floraNames() : std::vector<std::string>();
  // The first dictionary folder is the empty text of the default dictionary.
  const std::vector<std::string> dictionaries =
      g->aDictDirs.size() > 1 ? std::vector<std::string>(g->aDictDirs.begin() + 1, g->aDictDirs.end())
                              : std::vector<std::string>();
  DefineSpeciesListDialog dialog(name, lists, list, dictionaries, g->aMaps, dialogParent());
  dialog.exec();
  // Read whatever exec() returned, so true means that the dialog was shown, not that something was
  // changed.
  dialog.chosen(list, dictionary, map);
  return true;
}

bool runDefFormat()
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return false;
  DefineFormatDialog dialog(g->StoredFormat(), dialogParent());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  g->SaveFormat(dialog.format());
  return true;
}

bool runPerc2Ord()
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return false;
  // Cancel leaves the bounds as they were: later exports go on using them.
  const std::vector<double> before = g->aPerc2Ord;
  // The copy has to be taken before this call, so that Cancel also undoes what the call does to
  // the bounds.
  g->Perc2Ord();
  PercentagesToOrdinalDialog dialog(g->aPerc2Ord, dialogParent());
  if (dialog.exec() != QDialog::Accepted) {
    g->aPerc2Ord = before;
    return false;
  }
  g->SavePerc2Ord(dialog.bounds());
  return true;
}

void installGlobalDialogs(GLOBAL& global)
{
  // The desktop has one warning sound; the message-box type does not change it.
  global.beepSound = [](int) { QApplication::beep(); };
  global.perc2OrdDialog = [] { return runPerc2Ord(); };
  // The lambda captures nothing; runDefFlora looks up the settings object anew at each call and
  // writes through the caller's references.
  global.defFloraDialog = [](const std::string& name, std::string& list, std::string& dictionary,
                             std::string& map) { return runDefFlora(name, list, dictionary, map); };
}
