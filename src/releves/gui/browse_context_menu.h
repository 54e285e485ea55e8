#pragma once
// The header grid's context menu drawn from its item list, and the commands on the current relevé that need the screen.

#include <string>
#include <vector>

#include "releves/browse_menu.h"

class BROWSE;
class QMenu;
class QPrinter;
class QPoint;
class QTableView;
class QWidget;

// Fills `menu` from the items; each action carries its item's position as data.
void fillContextMenu(QMenu& menu, const std::vector<ContextItem>& items);
// RightClick: the menu of data column `dataColumn` at `global` (five pixels
// to the left), and the chosen item's command. `grids` are the views that
// take the row lines.
void showHeaderContextMenu(BROWSE& browse, int dataColumn, const QPoint& global, const std::vector<QTableView*>& grids);
// The current relevé's text sheet on the printer the user chooses.
void PrintReleve(QWidget* parent);
// Prints a sheet (lines ending CR LF) in Courier New; the number of pages.
int printSheet(QPrinter& printer, const std::string& sheet);
// COPY2CLIP: the current relevé's text sheet on the clipboard.
void COPY2CLIP();
// The remarks box "Edit_Record_Remarks"; false on Cancel.
bool editRemarksBox(std::string& text);
