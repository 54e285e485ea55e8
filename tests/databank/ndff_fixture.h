#pragma once
// The loader tests' installation: the databank's addresses, the translation table, provenance rows and a location service on loopback.

#include <memory>
#include <string>
#include <vector>

#include "databank/tndffxml.h"
#include "databank_fixture.h"
#include "loopback_server.h"

class NdffTest : public DatabankTest
{
protected:
  NdffTest();

  // The location service answers every check with `reply` (none with `answer` false).
  void locationService(const std::string& reply, bool answer = true);
  // A GUID of the test: its number in the last digits.
  static std::string guid(int number);
  // The file of the output folder, whole; empty when missing.
  std::string outFile(const std::string& name) const;
  // Compares a written file with tests/data/databank/ndff/<name> (rewritten with UPDATE_GOLDEN set).
  void expectGolden(const std::string& written, const std::string& name);

  NdffSettings settings;
  std::unique_ptr<LoopbackServer> service;
};
