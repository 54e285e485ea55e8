#pragma once
// The sample installation's files of the databank exports: the vegetation-survey mapping table, the metadata languages and the EML template.

#include <string>

// Writes ESVeg/ESVegMapping.dbf, POPUP/Languages.dbf and
// DarwinCoreArchive/DwCA_Eml_Template.xml into the installation `root`
// (files already there are left as they are). False with `error` set when
// one cannot be written.
bool buildSampleDatabankFiles(const std::string& root, std::string& error);

// The sources in the repository.
std::string sampleEsvegMappingSource();
std::string sampleLanguagesSource();
std::string sampleEmlTemplateSource();
