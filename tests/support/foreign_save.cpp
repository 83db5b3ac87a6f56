/*
 * Writes a file either by truncating and rewriting it in place, or by writing path.new and
 * renaming it over path.
 */
#include "support/foreign_save.h"

#include <filesystem>
#include <fstream>

void writeInPlace(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void replaceByRename(const std::string& path, const std::string& text)
{
    writeInPlace(path + ".new", text);
    std::filesystem::rename(path + ".new", path);
}
