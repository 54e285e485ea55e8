#pragma once
// COMPILE: an expression text made into a block that evaluates it over the current record.

#include <string>

#include "platform/xbase/xb_expression.h"

// Compiles `text` against the workspace's selected area. Texts reach this
// from files and users, so they compile in stored-text mode: only the
// standard and the registered pure functions are callable. An invalid text
// gives an expression whose error() says why.
XbExpression COMPILE(const std::string& text);
