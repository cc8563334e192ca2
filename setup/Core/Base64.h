// The standard Base64 alphabet, as the settings file stores values that cannot
// stand on a line of their own.
#pragma once

#include <string>
#include <string_view>

// The encoded text of `data`, padded with '=' to a multiple of four.
std::string Base64Encode(std::string_view data);

// Decodes the alphabet's characters and stops at the first '='; other
// characters are skipped and an incomplete last group gives what it holds.
std::string Base64Decode(std::string_view text);

bool IsBase64Char(unsigned char c);
