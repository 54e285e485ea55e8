#pragma once
// CornellShadow: the shadow list ccshadow.dbf, species codes of condensed files that the species list does not hold, mapped to species numbers.

#include <optional>
#include <string>

class WorkArea;

class CornellShadow
{
public:
  // The list in the local database folder.
  static std::string path();

  // Opens the list, creating it when missing; false (nothing told) when it cannot be had.
  bool open();
  void close();
  bool isOpen() const;
  // The number of an eight-character code, or of its first seven characters.
  std::optional<int> find(const std::string& code);
  // Adds a code unless the list holds it.
  bool add(const std::string& code, int number);
  // Appends the rows of another shadow list whose codes this one lacks.
  // Returns {added, doubles}; nullopt when `file` is no shadow list.
  std::optional<std::pair<int, int>> merge(WorkArea& other);

private:
  WorkArea* area() const;
};

// MERGESHADOW: asks for a table and merges it into the shadow list.
void MERGESHADOW();
