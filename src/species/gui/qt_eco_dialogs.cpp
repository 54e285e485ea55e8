#include "species/gui/qt_eco_dialogs.h"

#include "foundation/ui/gui/qt_convert.h"
#include "species/flora.h"
#include "species/gui/eco_config_dialog.h"
#include "species/gui/eco_edit_dialog.h"

bool QtEcoDialogs::configure(EcoConfiguration& config, const std::function<bool(const EcoConfiguration&)>& check)
{
  EcoConfigDialog dialog(config, check, m_parent);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  config = dialog.config();
  return true;
}

void QtEcoDialogs::edit(EcoEditor& editor)
{
  const FLORA* flora = OFLORA();
  EcoEditDialog dialog(editor, toQt(flora ? flora->cAlias : std::string()), m_parent);
  dialog.exec();
}
