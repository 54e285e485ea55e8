#pragma once
// The field validators that dictionary texts may call, registered in the expression evaluator.

#include <string>
#include <vector>

#include "platform/xbase/xb_expression.h"

// Registers the date helpers as pure functions and the field validators as
// validators: they read the edit, tables and settings, so only a field's
// validation text may call them (safe to call more than once).
void registerDictionaryValidators();

// An expression text of a dictionary entry (positions 8 to 11) compiled as
// the program runs it: untrusted, pure functions only, and in a validation
// text (position 8) the field validators, told the field number `fieldNr`.
XbExpression compileDictionaryExpression(std::string text, int pos, size_t fieldNr);

// Validators registered by name only: calling one ends the evaluation with
// "Validator <name> is not available" rather than accepting the value.
const std::vector<std::string>& pendingValidators();

bool LEAPYEAR(int year);
// True for an 8-character YYYYMMDD text (trimmed) of a real day from the year 1500 on.
bool VALIDDATE(const std::string& text);
// VALIDDATE after completing a year to its first of January and a year and month to its first day.
bool VALIDDATEEX(const std::string& text);
