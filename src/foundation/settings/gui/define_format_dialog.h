#pragma once
// The Define_Format dialog: delimiter and decimal sign of text exports, kept from clashing.

#include <QDialog>

#include "foundation/settings/global.h"

class QButtonGroup;

class DefineFormatDialog : public QDialog
{
  Q_OBJECT
public:
  explicit DefineFormatDialog(const NumberFormat& format, QWidget* parent = nullptr);
  NumberFormat format() const { return m_format; }

private:
  void showFormat();

  NumberFormat m_format;
  QButtonGroup* m_delimiters;
  QButtonGroup* m_decimals;
};
