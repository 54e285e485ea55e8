#pragma once
// "Modify_Structure32": the field lists of a database's header and species tables on two pages, edited before a rebuild.

#include <array>

#include <QDialog>

#include "databases/modistruct.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

class ModifyStructureDialog : public QDialog
{
  Q_OBJECT

public:
  ModifyStructureDialog(const std::string& caption, std::array<StructurePage, 2>& pages, QWidget* parent = nullptr);
  // The page shown when "&Rebuild" was pressed; -1 otherwise.
  int rebuildPage() const { return m_rebuild; }

  // Installs the dialog as the structure editor's (false removes it).
  static void install(bool on = true);

private:
  // The controls of one page ("Modi_Struct").
  struct PageControls
  {
    QLineEdit* name;
    QComboBox* type;
    QSpinBox* length;
    QSpinBox* decimals;
    QListWidget* list;
  };
  QWidget* makePage(int index);
  StructurePage& page() { return m_pages[static_cast<size_t>(shown())]; }
  PageControls& controls() { return m_controls[static_cast<size_t>(shown())]; }
  int shown() const;
  // Entry fields to the page's edit state and back.
  void readEntries();
  void showEntries();
  void showList();
  void updateButtons();

  std::array<StructurePage, 2>& m_pages;
  std::array<PageControls, 2> m_controls{};
  QTabWidget* m_tabs;
  QPushButton* m_add;
  QPushButton* m_edit;
  QPushButton* m_delete;
  int m_rebuild = -1;
};
