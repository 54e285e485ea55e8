#pragma once
// A dialog's push button named by its control number, which Enter does not press by default.

#include <QPushButton>

inline QPushButton* controlButton(const QString& text, const char* name, QWidget* parent)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  return b;
}
