/*
 * Runs a series of text exporters over one selection of demo relevés and compares the line counts
 * or count fields of their output with the size of that selection. A single Scan comes first,
 * because the field lists of its exporter object are handed on to EXP_SDF and EXP_FUZPHY. The
 * exporters share one output folder, so each check must directly follow its export, before a later
 * one replaces the file. The last loop reads whatever the folder then holds.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "../exchange/demo_installation.h"
#include "export/exp_espresso.h"
#include "export/exp_evvegeta.h"
#include "export/exp_floron.h"
#include "export/exp_fuzphy.h"
#include "export/exp_mulva.h"
#include "export/exp_sdf.h"
#include "export/exp_syntax.h"
#include "export/exp_tabelkop.h"
#include "export/exp_taxal.h"
#include "export_front/export.h"
#include "temp_dir.h"
#include "test_ui.h"
#include "text_export_fixture.h"

namespace fs = std::filesystem;

// Every file of the family is written for the demo selection, each holding every demo relevé.
TEST(TextExportsDemo, EveryFileIsWrittenForTheDemoSelection)
{
  TempDir dir;
  TestUi ui;
  DemoInstallation demo(dir.path());
  ASSERT_TRUE(demo.ok) << demo.error;
  demo.select();
  // Both ends count, hence the + 1: numbers 1 to 40 would give 40. This holds only while the demo
  // numbers have no gaps.
  const long releves = demo.demo().lastReleve - demo.demo().firstReleve + 1;
  ASSERT_GT(releves, 0);
  EXPORT exporter;
  exporter.nMode = 6;
  SilentMeter meter;
  exporter.Scan(meter);
  const std::string out = dir.path() + "demo_out/";
  auto lines = [](const std::string& path) { return text_fixture::linesOf(TempDir::read(path)); };

  TabelkopOptions tabelkop;
  tabelkop.folder = out;
  tabelkop.skipWithoutSpecies = false;
  EXPECT_EQ(lines(EXP_TABELKOP(meter, tabelkop)).size(), static_cast<size_t>(releves));
  ASSERT_TRUE(EXP_FLORON(out));
  EXPECT_EQ(lines(out + "kop.txt").size(), static_cast<size_t>(releves));
  SdfOptions sdf;
  sdf.folder = out;
  ASSERT_TRUE(EXP_SDF(meter, sdf, exporter.aCumHabFlds, exporter.aCumAbuFlds));
  EXPECT_EQ(lines(out + "qdexport.hab").size(), static_cast<size_t>(releves));
  EXPECT_GT(lines(out + "qdexport.abu").size(), static_cast<size_t>(releves));
  FuzphyOptions fuzphy;
  fuzphy.folder = out;
  ASSERT_TRUE(EXP_FUZPHY(meter, fuzphy, exporter.aCumHabFlds, exporter.aCumAbuFlds));
  // EXP_FUZPHY writes the same qdexport.hab as EXP_SDF, now one line longer than the number of
  // relevés, so the SDF counts have to be checked before this call.
  EXPECT_EQ(lines(out + "qdexport.hab").size(), static_cast<size_t>(releves) + 1);
  MulvaOptions mulva;
  mulva.folder = out;
  const std::string mulvaFile = EXP_MULVA(meter, mulva);
  ASSERT_FALSE(mulvaFile.empty());
  EspressoOptions espresso;
  espresso.folder = out;
  const std::vector<std::string> tab = lines(EXP_ESPRESSO(meter, espresso));
  ASSERT_GT(tab.size(), 2u);
  EXPECT_EQ(tab[1], " " + std::to_string(releves));
  SyntaxOptions syntax;
  syntax.folder = out;
  ASSERT_TRUE(EXP_SYNTAX(meter, syntax));
  // The label takes 21 characters and the count 5, left-aligned: 40 becomes "40" and three blanks.
  EXPECT_EQ(lines(out + "info.syn")[1].substr(0, 26), "Numbers of rows    : " +
                                                          std::string(std::to_string(releves) + "     ").substr(0, 5));
  TaxalOptions taxal;
  taxal.folder = out;
  const std::vector<std::string> tax = lines(EXP_TAXAL(meter, taxal));
  ASSERT_GT(tax.size(), 2u);
  EXPECT_EQ(tax[1].substr(0, tax[1].find(' ')), std::to_string(releves));
  EvvegetaOptions evvegeta;
  evvegeta.folder = out;
  EXPECT_FALSE(EXP_EVVEGETA(meter, evvegeta).empty());
  // Every line of every file ends with CR LF.
  for (const auto& entry : fs::directory_iterator(out)) {
    const std::string text = TempDir::read(entry.path().string());
    size_t bare = 0;
    // A line feed at position 0 has nothing before it and therefore counts as bare.
    for (size_t i = 0; i < text.size(); ++i)
      bare += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    EXPECT_EQ(bare, 0u) << entry.path();
  }
}
