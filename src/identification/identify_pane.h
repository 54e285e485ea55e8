#pragma once
// The identification results of the open database as the browse and the relevé sheets show them.

#include <memory>
#include <string>

#include "identification/identify.h"
#include "releves/copyreleves.h"

class IdentifyPane : public IdentificationResults
{
public:
  // The results of the database in `folder`; empty: of the open database.
  explicit IdentifyPane(const std::string& folder = {}) : m_identify(folder) { m_identify.Open(false, folder); }
  ~IdentifyPane() override { m_identify.Close(); }
  bool resultsOpen() const override { return m_identify.lIsOpen; }
  int program() const override { return m_identify.nProg; }
  std::string releveText() override { return m_identify.Refresh(false); }
  std::string syntaxonName(int row, const std::string& code) override { return m_identify.SyntaxonName(row, code); }

  // A pane when the database in `folder` (empty: the open one) has
  // identification results, else nullptr.
  static std::unique_ptr<IdentificationResults> open(const std::string& folder = {})
  {
    auto pane = std::make_unique<IdentifyPane>(folder);
    return pane->resultsOpen() ? std::move(pane) : nullptr;
  }

private:
  IDENTIFY m_identify;
};
