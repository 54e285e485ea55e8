#pragma once
// What the menu's enabling rules look at: the state of the run when a menu is shown or a command fires.

#include <string>

struct MenuState
{
  bool idle = false;              // the loading phase is over
  int knownDatabases = 0;
  int openDatabases = 0;
  long relevesInIndex = 0;        // relevés in the header index of the one open database
  bool selectionOpen = false;     // the selection table is open
  long selectedReleves = 0;
  bool openInRemoteArea = false;  // the one open database lies in the common area
  int userLevel = 0;
  bool embargo = true;            // the user may select relevés under embargo
  bool allowEdit = true;          // the access object allows editing the open database
  bool monitoringLayout = false;  // the header table has the monitoring-network layout
  bool xkEdition = false;
  bool indicatorFiles = false;    // the species list's folder holds zudidedo.dbf and zudidedo.set
  int dictionaryFolders = 0;
  int speciesLists = 0;
  bool dictionaryRight = false;   // the user may edit popup lists and dictionaries
};

// What decides, once, which entries the menu holds at all.
struct MenuBuildState
{
  bool phylogenFile = false;      // the popup folder holds phylogen.dbf
  int userLevel = 0;
  bool developer = false;         // the user is the developer account named in the settings
};

// The current state of the run, read from the long-lived objects.
MenuState currentMenuState();
MenuBuildState currentMenuBuildState();
