#pragma once
// The wait message of MSGRUN: a small dialog showing a message, centred on its first row, while work runs.

#include <QDialog>

#include "foundation/ui/ui.h"

class QLabel;

class WaitDialog : public QDialog, public WaitMessage
{
  Q_OBJECT
public:
  // Without a title the dialog has no caption.
  WaitDialog(const QString& message, const QString& title, QWidget* parent = nullptr);
  void setText(const std::string& text) override;
  QString text() const;

private:
  QLabel* m_message;
};
