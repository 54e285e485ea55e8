#pragma once
// Salted slow hashes of user passwords (PBKDF2-HMAC-SHA256), compared as the log-on compares passwords.

#include <string>
#include <string_view>

// The stored form of a password: "pbkdf2$<iterations>$<salt hex>$<hash hex>".
// The password is trimmed and lower-cased first, as the log-on compares it.
std::string hashPassword(std::string_view password);
// True when `password` matches a stored form made by hashPassword.
bool verifyPassword(std::string_view password, std::string_view stored);
// The work of new hashes in PBKDF2 iterations (each stored hash records its
// own); 0 restores the program's 100,000. Tests lower it to run fast.
void setPasswordHashIterations(int iterations);
// True when `stored` is a hash made by hashPassword (and not an older scrambled password).
bool isPasswordHash(std::string_view stored);
