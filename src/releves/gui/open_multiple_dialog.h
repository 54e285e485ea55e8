#pragma once
// The dialog "Open_Multiple_Databases": lists each database as CHECKDATABASES checks it, with the running total and Cancel.

#include <QDialog>

#include "releves/checkdatabases.h"

class QLabel;
class QTableWidget;

class OpenMultipleDialog : public QDialog, public CheckProgress
{
  Q_OBJECT

public:
  explicit OpenMultipleDialog(QWidget* parent = nullptr);

  void checked(const CheckedDatabase& database, long total) override;
  // Lets pending clicks through first, so Cancel is seen between databases.
  bool cancelled() override;

  QTableWidget* list() const { return m_list; }
  QLabel* total() const { return m_total; }

public slots:
  // Cancel, Esc and the close box stop the check; the dialog stays until it ends.
  void reject() override;

private:
  QTableWidget* m_list = nullptr;
  QLabel* m_total = nullptr;
  bool m_cancelled = false;
};
