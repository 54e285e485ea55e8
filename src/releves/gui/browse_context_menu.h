#pragma once
// The header grid's context menu drawn from its item list, and the commands on the current relevé that need the screen.

#include <string>
#include <vector>

#include <QFont>
#include <QRect>
#include <QStringList>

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
// Prints a sheet (lines ending CR LF) in 11 points of Courier New, its long
// lines wrapped at the page width; the number of pages.
int printSheet(QPrinter& printer, const std::string& sheet);

// Characters kept free at each side of a printed sheet.
constexpr int kSheetMarginCharacters = 10;
// The fewest characters a printed line holds, however narrow the paper.
constexpr int kSheetMinimumColumns = 20;

// Where a sheet's lines go on a page of `page` (device pixels at `resolution`).
struct SheetLayout
{
  QFont font;
  int line = 0, ascent = 0;
  int left = 0, top = 0, bottom = 0;
  // Characters a line holds between the margins.
  int columns = 0;
};
SheetLayout sheetLayout(const QRect& page, int resolution);
// The lines broken to at most `columns` characters: at a gap between two
// columns or a blank where there is one (the blanks at a break and at a
// line's end go, every other character stays); the continuation of a
// "label   : value" line stands under the value.
QStringList wrapSheetLines(const QStringList& lines, int columns);
// COPY2CLIP: the current relevé's text sheet on the clipboard.
void COPY2CLIP();
// The remarks box "Edit_Record_Remarks"; false on Cancel.
bool editRemarksBox(std::string& text);
