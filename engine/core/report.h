#pragma once
// Reporting of bad content and recoverable failures. A report goes to the
// current world's error sink (the game installs its own; tests record them);
// with no world or no sink it goes to stderr. Reports never carry secrets.

#include <exception>
#include <string>
#include <string_view>

namespace orin {

void ReportError(std::string_view message);

// Reports a message only the first time its key is seen in the current world
// (a missing font, a machine without audio).
void ReportOnce(std::string_view key, std::string_view message);

// What an escaped exception says, for a report ("unknown exception" for
// anything not derived from std::exception).
std::string DescribeException(const std::exception_ptr& error);

}  // namespace orin
