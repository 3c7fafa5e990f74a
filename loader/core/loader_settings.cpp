/*
 * Keeps the single settings object behind a plain pointer without a lock; a call to Instance after
 * Destroy would create a new, empty object.
 */
#include "loader/core/loader_settings.h"

const char* const kDefaultLoginUser = "ozavbl";
const char* const kDefaultLoginPassword = "730918";
const char* const kDefaultPortalUrl = "http://www.example.com/";

CLoaderSettings* CLoaderSettings::s_instance = nullptr;

CLoaderSettings* CLoaderSettings::Instance() {
    if (!s_instance) s_instance = new CLoaderSettings();
    return s_instance;
}

void CLoaderSettings::Destroy() {
    delete s_instance;
    s_instance = nullptr;
}
