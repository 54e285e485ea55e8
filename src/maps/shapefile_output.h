#pragma once
// The files of one shapefile export, written in a folder beside the target and moved into place only when complete.

#include <memory>
#include <string>
#include <vector>

#include "platform/table/dbf_file.h"

class WorkArea;

class ShapefileOutput
{
public:
  // The shapefile `file` (its extension is ignored) in export folder `folder`.
  ShapefileOutput(const std::string& folder, const std::string& file);
  // Erases whatever was written unless it was committed.
  ~ShapefileOutput();
  ShapefileOutput(const ShapefileOutput&) = delete;
  ShapefileOutput& operator=(const ShapefileOutput&) = delete;

  // The files the export replaces (.shp, .shx, .dbf, .cpg, .prj), as on disk.
  static std::vector<std::string> existingFiles(const std::string& folder, const std::string& file);
  // True when the name's .dbf is a table of the relevé database in that
  // folder: a table that no shapefile of the name goes with.
  static bool replacesReleveTable(const std::string& folder, const std::string& file);

  // Why a target may not be written: its files are in use, or its .dbf is
  // a relevé table. Empty when it may be written.
  static std::string refusal(const std::string& folder, const std::string& file);
  // Stops with the refusal; true when the target may be written.
  bool checkTarget() const;
  // Creates the attribute table aside and opens it exclusively, with the
  // .cpg that names the code page its language driver byte declares; false
  // after "Unable to create Shapefile!".
  bool createTable(const std::vector<DbfField>& fields);
  WorkArea& table() { return *m_table; }
  // The path without extension the main and index files are written to.
  std::string asidePath() const { return m_aside + m_name; }
  // Closes the table and moves the files into place; the .prj when
  // `projection`, else an older .prj of the name is erased. False after an
  // alert when a file could not be moved.
  bool commit(bool projection);
  // The target without folder and extension, as the messages name it.
  const std::string& name() const { return m_name; }
  std::string target() const { return m_folder + m_name; }

private:
  std::string m_folder;  // on disk, with a trailing "/"
  std::string m_name;
  std::string m_aside;   // the folder beside the target, with a trailing "/"
  std::unique_ptr<WorkArea> m_table;
};
