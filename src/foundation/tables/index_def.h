#pragma once
// The definition of one index tag as callers pass it, and the keys the relevé tables are indexed on.

#include <string>
#include <vector>

class XbValue;

// {tag, key text, key block, index file, condition text, condition block,
// unique, descending}: the key and condition blocks are compiled from the
// texts by the opener, so the struct keeps only the texts.
struct IndexDef
{
  std::string tag;
  std::string key;
  std::string bag;       // the table's path without extension: the tag goes into its own .cdx
  std::string condition{}; // empty: none
  bool unique = false;
  bool descending = false;

  // The positional array form {tag, key, key block, bag, condition,
  // condition block, unique, descending}; blocks are left nil.
  XbValue toArray() const;
  // Reads the positional form; missing trailing elements count as nil.
  static IndexDef fromArray(const XbValue& array);
};

// The tags of the relevé tables: "qdhabita", "qdabund", "remarks", "qdadmin"
// and "associa" (file names without extension, any case); empty for others.
std::vector<IndexDef> releveIndexDefs(const std::string& table, const std::string& bag);
