#pragma once
// GETGUID: a new globally unique identifier as text in braces, upper case (38 characters).

#include <string>

std::string GETGUID();
