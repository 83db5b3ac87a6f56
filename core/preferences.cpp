/*
 * Defines one variable per preference key from the table macros, each set to its default, plus
 * appDirectory and the main window's two mode switches; pathOrDefault reads the path variables.
 */
#include "core/preferences.h"

#define KAVRO_DEFINE_PATH(key, suffix) std::string key;
#define KAVRO_DEFINE_VALUE(section, key, type, def) type key = def;
KAVRO_PATH_PREFERENCES(KAVRO_DEFINE_PATH)
KAVRO_VALUE_PREFERENCES(KAVRO_DEFINE_VALUE)
#undef KAVRO_DEFINE_PATH
#undef KAVRO_DEFINE_VALUE

std::string appDirectory;

std::string pathOrDefault(DataPath file)
{
    switch (file) {
#define KAVRO_PATH_CASE(key, suffix)                                                                                   \
    case DataPath::key: return key.empty() ? appDirectory + suffix : key;
        KAVRO_PATH_PREFERENCES(KAVRO_PATH_CASE)
#undef KAVRO_PATH_CASE
    }
    // Reached only for a value outside the enumerators.
    return {};
}

bool solidsHidden = false;
bool babyModeActive = false;
