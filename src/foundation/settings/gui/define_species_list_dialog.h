#pragma once
// The Define_Species_List dialog: the species list, dictionary and distribution map of a database.

#include <string>
#include <vector>

#include <QDialog>

class QComboBox;

class DefineSpeciesListDialog : public QDialog
{
  Q_OBJECT
public:
  // `dictionaries` are the dictionary folders without the default one, which
  // the box lists first as "Default dictionary".
  DefineSpeciesListDialog(const std::string& database, const std::vector<std::string>& lists,
                          const std::string& list, const std::vector<std::string>& dictionaries,
                          const std::vector<std::string>& maps, QWidget* parent = nullptr);

  // The choices; an empty box leaves the value passed in, and the default
  // dictionary is an empty text.
  void chosen(std::string& list, std::string& dictionary, std::string& map) const;

private:
  QComboBox* m_lists;
  QComboBox* m_dictionaries;
  QComboBox* m_maps;
};
