#pragma once
// The dialogs of the header maintenance and derived-column commands, installed behind their hooks.

#include <vector>

#include "app/derived_columns.h"
#include "app/releve_removal.h"
#include "app/replace_item.h"

class QDialog;

// Installs (and with false removes) the five dialogs.
void installHeaderDialogs(bool on = true);

// The dialogs themselves, for tests and screenshots: each built from its
// options and, after exec(), filling them back.
QDialog* makeDeleteRelevesDialog(long marked, DeleteChoice& choice);
QDialog* makeReplaceItemDialog(ReplaceOptions& options);
QDialog* makeDiversityDialog(DiversityChoice& choice);
QDialog* makeIndicatorDialog(const std::vector<IndicatorItem>& items, bool speciesGroups, IndicatorChoice& choice);
QDialog* makeSpeciesGroupDialog(SpeciesGroupChoice& choice);
