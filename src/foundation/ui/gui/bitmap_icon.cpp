/*
 * Supplies icons in two ways: bitmapIcon() translates a resource name into an icon name and asks
 * the Tango theme for it, while markIcon() paints small marks itself. The theme is switched on at
 * the first lookup that needs it, and the setting holds for the whole application. An unknown name
 * gives an empty icon from bitmapIcon() but a green dot from markIcon().
 */
#include "foundation/ui/gui/bitmap_icon.h"

#include <QIcon>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStringList>

namespace {

// Bitmap resource names of the menu and toolbar -> icons of the Tango theme.
const QMap<QString, QString>& iconNames()
{
  // Built at the first call and shared by all later lookups.
  static const QMap<QString, QString> names = {
      {"_open", "document-open"},      {"_close", "process-stop"},       {"_new", "document-new"},
      {"_trash", "edit-delete"},       {"_renumber", "go-down"}, {"_a_z", "view-refresh"},
      {"_plusmal", "list-add"}, {"docsmal", "format-justify-fill"}, {"Undefined", "go-down"},        {"_minsmal", "list-remove"},      {"_tools", "preferences-system"},
      {"_design", "preferences-desktop"}, {"_prop", "document-properties"}, {"_statistics", "x-office-spreadsheet"},
      {"_find", "edit-find"},          {"_floppy", "media-floppy"},      {"_prev", "go-previous"},
      {"_next", "go-next"},            {"_closedor", "system-log-out"},  {"_edit", "accessories-text-editor"},
      {"_google", "internet-web-browser"}, {"_browse", "x-office-spreadsheet"}, {"_filter", "edit-find-replace"},
      {"_copy", "edit-copy"},          {"_search", "system-search"},     {"_xml", "text-x-generic"},
      {"_import", "document-open"},    {"excel", "x-office-spreadsheet"}, {"on_1", "emblem-favorite"},
      {"_query", "system-search"},     {"_clear", "edit-clear"},         {"_qdmain", "drive-harddisk"},
      {"_access", "x-office-address-book"}, {"_world", "applications-internet"}, {"_write", "document-print"},
      {"_grphbar", "x-office-presentation"}, {"_median", "x-office-presentation"}, {"_cascade", "window-new"},
      {"_vertical", "format-justify-fill"}, {"_horizon", "format-justify-left"}, {"_default", "view-fullscreen"},
      {"_doc", "help-browser"},        {"_mail", "mail-message-new"},    {"_explorer", "internet-web-browser"},
      {"_info", "dialog-information"}, {"foldclose", "folder"},    {"foldopen", "folder-open"}, {"_tree", "folder-open"},
      {"_computer", "computer"},       {"docsmal", "x-office-document"},
  };
  return names;
}

} // namespace

// The Tango theme for every bitmap. Platforms without a desktop theme
// (offscreen) search no system folder, so the data folders' "icons" are added.
void useTangoTheme()
{
  // Runs at every icon lookup, so it returns at once when the theme is already set and the folders
  // are not searched again.
  if (QIcon::themeName() == "Tango")
    return;
  QStringList paths = QIcon::themeSearchPaths();
  // locateAll gives every data folder that has an "icons" directory; those already in the search
  // path are not added twice.
  for (const QString& folder :
       QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory))
    if (!paths.contains(folder))
      paths << folder;
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName("Tango");
}

QIcon bitmapIcon(const char* bitmap)
{
  // The null test has to come before the first character is read.
  if (!bitmap || !*bitmap)
    return {};
  // The name is lowered before the lookup, so a new key must be written in lower case to be found.
  const QString name = iconNames().value(QString::fromLatin1(bitmap).toLower());
  // The theme must be current before fromTheme() below, which searches whichever theme is set at
  // that moment.
  useTangoTheme();
  return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

QIcon markIcon(const std::string& bitmap)
{
  QPixmap pixmap(14, 14);
  // A new pixmap holds undefined content until it is filled; the transparent ground lets the row's
  // own colour show around the mark.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  if (bitmap == "deleted_") {
    // The strokes run between 3 and 11, which leaves room at the edges of the 14 pixel square for
    // the width of the pen.
    painter.setPen(QPen(QColor(200, 0, 0), 2.5));
    painter.drawLine(3, 3, 11, 11);
    painter.drawLine(11, 3, 3, 11);
    return QIcon(pixmap);
  }
  if (bitmap == "Off_2") {
    painter.setPen(QPen(QColor(128, 128, 128), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(2, 2, 10, 10);
    return QIcon(pixmap);
  }
  // The marks from here on are filled shapes without an outline.
  painter.setPen(Qt::NoPen);
  if (bitmap == "on_3" || bitmap == "On_2") {
    painter.setBrush(QColor(0, 160, 0));
    // A circle 10 wide starting at 2 ends at 12 and so sits in the middle of the 14 pixels, as the
    // small dot below does with 6 wide from 4 to 10.
    painter.drawEllipse(2, 2, 10, 10);
  } else {
    // Every name not tested before ends here, and one that is neither "redpoint" nor "yellowpoint"
    // gets the green dot.
    painter.setBrush(bitmap == "redpoint" ? QColor(220, 0, 0) : bitmap == "yellowpoint" ? QColor(230, 200, 0)
                                                                                          : QColor(0, 180, 0));
    painter.drawEllipse(4, 4, 6, 6);
  }
  return QIcon(pixmap);
}
