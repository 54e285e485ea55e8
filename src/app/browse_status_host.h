#pragma once
// The browse, selection and database opener as the settings object's SaveDbStatus and RestDbStatus drive them.

#include <functional>

#include "foundation/tables/db_status.h"

class BrowseStatusHost : public DbStatusHost
{
public:
  long selectionRecno() override;
  void selectionToTop() override;
  long headerRecno() override;
  void goToHeaderRecno(long recno) override;
  bool filterOn() override;
  int sortPosition() override;
  void restoreFilterAndSort(bool filterOn, int sortPosition) override;
  void minimiseWindows(bool species) override;
  void restoreWindows(const std::string& title, bool species) override;
  void endHeaderWindow() override;
  void closeDatabase() override;
  bool reopenDatabase(DbEntry& entry) override;
  void resetBrowse() override;

  // Installed by the GUI: the window operations (without them nothing is shown or hidden).
  std::function<void(bool species)> minimise;
  std::function<void(const std::string& title, bool species)> restore;
};

// The host of the run, installed as OGLOBAL()->statusHost at start-up.
BrowseStatusHost& browseStatusHost();
