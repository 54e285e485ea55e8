#include "foundation/ui/gui/combo_popup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>

namespace combo_popup {

void fitToItems(QComboBox* box)
{
  QAbstractItemView* view = box->view();
  // An editable box opens its list no wider than itself unless the list asks for more.
  const int scrollBar = box->count() > box->maxVisibleItems() ? view->verticalScrollBar()->sizeHint().width() : 0;
  view->setMinimumWidth(view->sizeHintForColumn(0) + 2 * view->frameWidth() + scrollBar);
}

} // namespace combo_popup
