#pragma once
// The CHANGE_TEMP_DIR dialog: the folder in which the temporary files are kept.

#include <string>

#include <QDialog>

class QLineEdit;

class ChangeTempDirDialog : public QDialog
{
  Q_OBJECT
public:
  explicit ChangeTempDirDialog(const std::string& folder, QWidget* parent = nullptr);
  // The folder as entered, trimmed.
  std::string folder() const;

private:
  QLineEdit* m_folder;
};
