#pragma once
// The two flag pictures of the `flags` table, drawn here rather than shipped
// as files: PNG bytes, 60 by 36 pixels (5:3).

#include <string>

namespace cofferly::setup {

inline constexpr int kFlagWidth = 60;
inline constexpr int kFlagHeight = 36;

// Three horizontal bands, black, red and gold.
std::string germanFlagPng();
// A red cross on white, the bars a fifth of the height wide.
std::string englishFlagPng();

} // namespace cofferly::setup
