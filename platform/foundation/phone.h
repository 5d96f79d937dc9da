#pragma once

// The simulated phone's folders and regional settings. The host sets them at start; a fresh
// home folder is a fresh install. Everything the application persists lives under home().

#include <string>

namespace fm::phone {

// The home folder; documents, caches and preferences folders are made under it on demand.
void setHome(const std::string& path);
std::string home();
std::string documentsDir();    // <home>/Documents
std::string cachesDir();       // <home>/Library/Caches
std::string preferencesDir();  // <home>/Library/Preferences

// The bundle: the application's read-only resources (the resources/ folder of the build).
void setBundle(const std::string& path);
std::string bundleDir();
// The path of a bundle resource "name.ext", or "" when there is none.
std::string pathForResource(const std::string& name, const std::string& ext);

// The phone's time zone (an IANA name, "Europe/Bucharest" by default) and locale ("ro_RO" by
// default). Calendars and date formats follow them.
void setTimeZone(const std::string& zone);
std::string timeZone();
void setLocale(const std::string& locale);
std::string locale();

// The phone's system version as a decimal number (7.0 by default).
void setSystemVersion(double version);
double systemVersion();

}  // namespace fm::phone
