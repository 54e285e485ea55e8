// Finding a relevé and combining relevés of the demo database, through the
// program's own dialogs as plotdesk starts it.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releves/gui/releve_tool_dialogs.h"
#include "releves/selection.h"
#include "first_hour_frame.h"
#include "modal.h"

namespace {

// Gives the RELEVE_NR of the current record, or -1 when no header table is open or it stands past
// its last record, so a failed search cannot pass for a number that was found.
long currentReleve()
{
  WorkArea* hab = Workspace::instance().area("hab");
  return hab && !hab->eof() ? static_cast<long>(hab->getDouble("RELEVE_NR")) : -1;
}

// Gives -1 without a header table. If the table were missing both before and after the merge, the
// test would still fail, since -1 is not -1 + 1.
long releveCount()
{
  WorkArea* hab = Workspace::instance().area("hab");
  return hab ? static_cast<long>(hab->recCount()) : -1;
}

} // namespace

TEST_F(FirstHour, ARelevéIsFoundByNumberAndTwoAreCombinedIntoOne)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  onModal<SearchReleveDialog>([&](SearchReleveDialog* dialog) {
    auto* item = child<QComboBox>(dialog, "c101");
    EXPECT_GT(item->count(), 10) << "every header field is offered";
    item->setCurrentIndex(0);
    child<QLineEdit>(dialog, "c102")->setText("12");
    screenshot(dialog, "search_dialog");
    child<QPushButton>(dialog, "c1")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("SEARCH"));
  settle();
  EXPECT_EQ(currentReleve(), 12);

  onModal<ReplaceSpeciesDialog>([&](ReplaceSpeciesDialog* dialog) {
    screenshot(dialog, "replace_species_dialog");
    // This dialog and the next are only opened, pictured and left through c2.
    child<QPushButton>(dialog, "c2")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("REPLACESPECIES"));
  settle();

  onModal<SubplotDialog>([&](SubplotDialog* dialog) {
    screenshot(dialog, "subplot_dialog");
    child<QPushButton>(dialog, "c2")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("SUBPLOTS2PLOTS"));
  settle();

  // Counted after the dialogs above, so that the difference comes from the merge alone.
  const long before = releveCount();
  // The merge works on the selection, so the two relevés are put there before the command runs.
  OSELECT()->AddRows({1, 2}, demo.name, OGLOBAL()->SetFolder(demo), demo.area);
  onModal<QDialog>([&](QDialog* dialog) {
    EXPECT_EQ(dialog->objectName(), "Merge_Releves");
    screenshot(dialog, "merge_dialog");
    child<QPushButton>(dialog, "c1")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("MERGERELEVES"));
  settle();
  // A net gain of one: the combined relevé is added, and the two it was made from still count as
  // records.
  EXPECT_EQ(releveCount(), before + 1);
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{});
  screenshot(frame.get(), "after_merge");
}
