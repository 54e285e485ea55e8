/*
 * Builds help page paths from topic numbers and hands display requests to the installed Ui.
 */
#include "foundation/ui/help_topics.h"

#include "foundation/ui/ui.h"
#include "platform/paths/paths.h"

std::string helpFolder() { return paths::baseDir(paths::exeDir()) + "help/"; }

std::string helpPage(int topic, const std::string& folder)
{
  // Topic 12 in "help/" gives "help/12.html"; the index path is returned without a look at the
  // disk.
  const std::string page = paths::withSlash(folder) + std::to_string(topic) + ".html";
  return paths::isFile(page) ? page : paths::withSlash(folder) + "index.html";
}

void MYHELPTOPIC(int topic) { ui().showHelpTopic(topic); }
