/*
 * Carries out the program's user-interface requests with Qt dialogs, turning ANSI text into
 * QString on the way in and back on the way out. The object registers itself through setUi, which
 * is how DialogHelpKey reaches showHelpTopic. Requests such as getText and editList run a dialog
 * under parent() and store the result only when it was accepted. The help window is kept between
 * calls instead, and wait cursors are counted across them.
 */
#include "foundation/ui/gui/qt_ui.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QStatusBar>

#include "foundation/ui/gui/define_list_dialog.h"
#include "foundation/ui/gui/dialog_help_key.h"
#include "foundation/ui/gui/dialog_title_width.h"
#include "foundation/ui/gui/help_window.h"
#include "foundation/ui/gui/msg_get_dialog.h"
#include "foundation/ui/gui/msg_list_dialog.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/gui/qt_meter.h"
#include "foundation/ui/gui/range_dialog.h"
#include "foundation/ui/gui/wait_dialog.h"

namespace {

// Returns true for Yes alone, so a box with just OK gives false however it is closed. The preset
// counts only when there is a Yes button; Preset::No makes Enter answer No.
bool showBox(QMessageBox::Icon icon, const std::string& text, const std::string& title, QWidget* parent,
             QMessageBox::StandardButtons buttons, Preset preset)
{
  QMessageBox box(icon, toQt(title), toQt(text), buttons, parent);
  box.setObjectName("messageBox");
  if (buttons & QMessageBox::Yes)
    box.setDefaultButton(preset == Preset::No ? QMessageBox::No : QMessageBox::Yes);
  // Closing the box (Escape, the title bar) answers No.
  if (buttons & QMessageBox::No)
    box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

QStringList toQtList(const std::vector<std::string>& items)
{
  QStringList out;
  for (const std::string& item : items)
    out << toQt(item);
  return out;
}

} // namespace

QtUi::QtUi()
{
  // Registered even when no application object exists; the two event filters need one to be
  // installed on.
  setUi(this);
  // F1 in a dialog gives that dialog's help.
  if (QCoreApplication::instance()) {
    m_helpKey = new DialogHelpKey;
    QCoreApplication::instance()->installEventFilter(m_helpKey);
    // Dialogs open wide enough for their caption.
    m_titleWidth = new DialogTitleWidth;
    QCoreApplication::instance()->installEventFilter(m_titleWidth);
  }
}

QtUi::~QtUi()
{
  setUi(nullptr);
  delete m_helpKey;
  delete m_titleWidth;
  delete m_help;
}

// The set window owns the dialogs; without one, the active window does, which may be null.
QWidget* QtUi::parent() const { return m_window ? m_window.data() : QApplication::activeWindow(); }

// The icon number is cast straight to QMessageBox::Icon, so callers must pass that enum's values.
bool QtUi::messageBox(int icon, const std::string& text, const std::string& title, bool question, Preset preset)
{
  return showBox(static_cast<QMessageBox::Icon>(icon), text, title, parent(),
                 question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, preset);
}

void QtUi::stop(const std::string& text, const std::string& title) { messageBox(QMessageBox::Critical, text, title); }
void QtUi::alert(const std::string& text, const std::string& title) { messageBox(QMessageBox::Warning, text, title); }
void QtUi::info(const std::string& text, const std::string& title)
{
  messageBox(QMessageBox::Information, text, title);
}

bool QtUi::yesNo(const std::string& text, const std::string& title, Preset preset)
{
  return messageBox(QMessageBox::Question, text, title, true, preset);
}

void QtUi::waitMessage(const std::string& text, const std::string& title,
                       const std::function<void(WaitMessage&)>& work)
{
  WaitDialog dialog(toQt(text), toQt(title), parent());
  dialog.show();
  // The work blocks the event loop, so the dialog is given a chance to paint first; the second
  // call below lets it disappear.
  QApplication::processEvents();
  work(dialog);
  dialog.close();
  QApplication::processEvents();
}

// The meter sits in the status bar, which shows no title.
void QtUi::meter(const std::string& text, const std::string&, const std::function<void(Meter&)>& work)
{
  // The meter lives for this call only, and its destructor takes the bar or dialog away. Without a
  // status bar, the text labels a progress dialog.
  QtMeter meter(m_statusBar, toQt(text));
  work(meter);
}

void QtUi::statusText(const std::string& text)
{
  if (m_statusBar)
    m_statusBar->showMessage(toQt(text));
}

bool QtUi::getText(const std::string& title, const std::string& label, std::string& value)
{
  MsgGetDialog dialog(toQt(title), toQt(label), toQt(value), parent());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // A value that came padded goes back at the same width: "AB   " overtyped with "XYZ" returns as
  // "XYZ  ".
  value = fromQt(dialog.value());
  return true;
}

int QtUi::chooseFromList(const std::vector<std::string>& items, const std::string& title,
                         const std::string& actionCaption)
{
  MsgListDialog dialog(toQtList(items), toQt(title), toQt(actionCaption), parent());
  // Cancelling gives -1, and so does accepting with no current row.
  return dialog.exec() == QDialog::Accepted ? dialog.chosen() : -1;
}

bool QtUi::editRange(std::vector<std::string>& range, const std::string& picture, bool numeric)
{
  // Both bounds must exist before they are read. This happens ahead of the dialog, so the caller's
  // vector has two elements even after a cancel.
  range.resize(2);
  RangeDialog dialog(toQt(range[0]), toQt(range[1]), picture, numeric, parent());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  range = {fromQt(dialog.lower()), fromQt(dialog.upper())};
  return true;
}

bool QtUi::editList(std::vector<std::string>& items, const std::string& picture, bool numeric)
{
  DefineListDialog dialog(toQtList(items), picture, numeric, parent());
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // The old items are dropped only after acceptance, so a cancel leaves the list as it was.
  items.clear();
  for (const QString& item : dialog.items())
    items.push_back(fromQt(item));
  return true;
}

std::string QtUi::chooseFile(const std::string& filter, const std::string& title, const std::string& folder,
                             bool save, int& chosenFilter)
{
  QFileDialog dialog(parent(), toQt(title), toQt(folder));
  dialog.setObjectName("fileDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(qtFilters(filter));
  // An empty name means that nothing was chosen, and chosenFilter then keeps its value.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return {};
  // The position counts from 0 in the order of qtFilters; of two identical filter texts, the first
  // is reported.
  chosenFilter = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
  return fromQt(dialog.selectedFiles().first());
}

std::string QtUi::chooseFolder(const std::string& title, const std::string& folder)
{
  return fromQt(QFileDialog::getExistingDirectory(parent(), toQt(title), toQt(folder),
                                                  QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog));
}

bool QtUi::chooseFont(FontSpec& font)
{
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, qtFont(font), parent(), QString(),
                                            QFontDialog::DontUseNativeDialog);
  // Passing the old font as `previous` keeps the fields that a QFont does not supply, such as the
  // width.
  if (ok)
    font = fontSpecOf(chosen, font);
  return ok;
}

bool QtUi::chooseColor(long& colour)
{
  const QColor chosen = QColorDialog::getColor(qtColor(colour), parent(), QString(),
                                               QColorDialog::DontUseNativeDialog);
  // A cancelled colour dialog returns an invalid colour.
  if (!chosen.isValid())
    return false;
  colour = colourNumber(chosen);
  return true;
}

int QtUi::popupMenu(const std::vector<std::string>& items, int row, int column)
{
  QMenu menu(parent());
  menu.setObjectName("popupMenu");
  for (const std::string& item : items)
    menu.addAction(toQt(item));
  QWidget* under = QApplication::widgetAt(QCursor::pos());
  // Column is the x and row the y offset in pixels, counted from the corner of the widget under
  // the pointer. With no widget there, the menu opens at the pointer itself.
  const QPoint at = under ? under->mapToGlobal(QPoint(column, row)) : QCursor::pos();
  const QAction* chosen = menu.exec(at);
  // Gives the item's position from 0, or -1 when the menu is dismissed.
  return chosen ? static_cast<int>(menu.actions().indexOf(const_cast<QAction*>(chosen))) : -1;
}

void QtUi::showHelpTopic(int topic)
{
  // A modal dialog blocks every window but its own: help asked for from a
  // dialog belongs to that dialog, so it can be read, scrolled and closed
  // while the dialog waits.
  QWidget* owner = QApplication::activeModalWidget();
  if (!owner)
    owner = m_window;
  // One help window is reused and moved to the new owner when that changes. Its flags are passed
  // along because setParent without them would turn it into an embedded child. Reparenting also
  // hides it, and showTopic shows it again.
  if (!m_help)
    m_help = new HelpWindow(owner);
  else if (m_help->parentWidget() != owner)
    m_help->setParent(owner, m_help->windowFlags());
  m_help->showTopic(topic, m_helpFolder);
}

void QtUi::processEvents() { QApplication::processEvents(); }

void QtUi::setWaitCursor(bool on)
{
  // Qt stacks override cursors, so each one set here needs its own restore. The count makes a
  // surplus "off" do nothing, where it would otherwise remove a cursor set elsewhere.
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_waitCursors;
  } else if (m_waitCursors > 0) {
    QApplication::restoreOverrideCursor();
    --m_waitCursors;
  }
}
