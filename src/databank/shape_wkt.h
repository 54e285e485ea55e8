#pragma once
// The shapefile converter of the flora and fauna databank export: the shapes of a shapefile as well-known text, keyed by a field of its attribute table.

#include <string>
#include <vector>

namespace shape_wkt {

// The names of the attribute table's fields; empty with `error` set when
// the shapefile or its table cannot be read.
std::vector<std::string> fields(const std::string& shpPath, std::string* error = nullptr);

// The well-known text of each shape with its code (field `codeField`, trimmed):
// {code, text}. Shapes without a code or a geometry are left out. False with
// `error` set when the files cannot be read, the field is missing or a shape
// is of a kind the loader does not take.
bool read(const std::string& shpPath, const std::string& codeField,
          std::vector<std::pair<std::string, std::string>>& shapes, std::string* error = nullptr);

// The MD5 of a text as 32 lower-case hexadecimal digits.
std::string md5(const std::string& text);

// Writes the converter's file `target` (written aside): line 1 the width of
// the longest code, then per shape its code, the MD5 of its text and the
// text, separated by tabs; UTF-8, CR LF line ends. False with `error` set.
bool write(const std::string& shpPath, const std::string& codeField, const std::string& target,
           std::string* error = nullptr);

} // namespace shape_wkt
