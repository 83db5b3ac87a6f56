#pragma once
// How another program saves one of the program's files while it runs: over the old bytes
// in place (same inode, as an editor saving in place does), or as a new file renamed over
// the old one (an atomic save).
#include <string>

void writeInPlace(const std::string& path, const std::string& text);
void replaceByRename(const std::string& path, const std::string& text);
