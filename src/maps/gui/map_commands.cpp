#include "maps/gui/map_commands.h"

#include <QApplication>

#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "maps/google_earth.h"
#include "maps/grid_validators.h"
#include "maps/gui/map_window.h"

void DRAWMAP(bool current, QWidget* parent)
{
  const ACCESS* access = OACCESS();
  if (!access)
    return;
  const std::optional<MapSubject> subject = chooseMap(current);
  if (!subject)
    return;
  // The open databases are not touched: the relevés' header tables are read on their own.
  MapWindow window(*subject, access->cMapDir, parent ? parent : QApplication::activeWindow());
  window.exec();
}

void installMapCommands()
{
  CommandRegistry& registry = CommandRegistry::instance();
  registry.add("DRAWMAP", [] { DRAWMAP(false); });
  // The header window's map button: the current relevé alone.
  registry.add("DRAWMAP:current", [] { DRAWMAP(true); });
  registry.add("GOOGLEMAPS", [] { GOOGLEMAPS(); });
  registry.add("SHOWGOOGLEEARTH", [] { SHOWGOOGLEEARTH(); });
  registerGridValidators();
}
