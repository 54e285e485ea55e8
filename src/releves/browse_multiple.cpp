/*
 * Checks the selected databases, with a progress dialog if one is registered, and keeps the result
 * in `multiple` for the window and its title. An incomplete check ends in OBROWSE(true) and false
 * instead of the window.
 */
#include "releves/browse.h"

#include "foundation/settings/global.h"

namespace {

// Without a dialog the check runs to its end unseen.
class UnseenProgress : public CheckProgress
{
public:
  void checked(const CheckedDatabase&, long) override {}
  bool cancelled() override { return false; }
};

} // namespace

std::function<std::unique_ptr<CheckProgress>()> BROWSE::multipleCheckDialog;
std::function<void(BROWSE&)> BROWSE::openMultipleWindow;

bool BROWSE::OpenMultipleDbfs()
{
  {
    // The dialog lives for the check only.
    std::unique_ptr<CheckProgress> progress = multipleCheckDialog ? multipleCheckDialog() : nullptr;
    UnseenProgress unseen;
    // The check works on a reference, so both possible progress objects live until it returns.
    multiple = CHECKDATABASES(progress ? *progress : unseen);
  }
  if (!multiple.completed) {
    OBROWSE(true);
    return false;
  }
  if (openMultipleWindow)
    openMultipleWindow(*this);
  return true;
}

std::string BROWSE::multipleTitle() const
{
  const GLOBAL* g = OGLOBAL();
  // Without the global settings, the databases in the check's result are counted instead.
  const size_t count = g ? g->aDbfSels.size() : multiple.databases.size();
  return std::to_string(count) + " databases: " + std::to_string(multiple.total) + " releves";
}
