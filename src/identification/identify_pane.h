#pragma once
// The identification results of the open database as the browse and the relevé sheets show them.

#include <memory>

#include "identification/identify.h"
#include "releves/copyreleves.h"

class IdentifyPane : public IdentificationResults
{
public:
  IdentifyPane() { m_identify.Open(); }
  ~IdentifyPane() override { m_identify.Close(); }
  bool resultsOpen() const override { return m_identify.lIsOpen; }
  int program() const override { return m_identify.nProg; }
  std::string releveText() override { return m_identify.Refresh(false); }

  // A pane when the open database has identification results, else nullptr.
  static std::unique_ptr<IdentificationResults> open()
  {
    auto pane = std::make_unique<IdentifyPane>();
    return pane->resultsOpen() ? std::move(pane) : nullptr;
  }

private:
  IDENTIFY m_identify;
};
