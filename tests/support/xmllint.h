// XML files checked by an independent reader: libxml2's xmllint (Debian's
// libxml2-utils). A missing xmllint fails the test with the hint to install
// it; no test is skipped for it.
#pragma once

#include <string>

// True when the file is well-formed XML; xmllint's complaints otherwise.
bool XmlWellFormed(const std::string& path, std::string& complaints);

// What an XPath expression gives on the file ("count(//profe)" gives "3"),
// as xmllint prints it (UTF-8).
std::string XmlQuery(const std::string& path, const std::string& xpath);
