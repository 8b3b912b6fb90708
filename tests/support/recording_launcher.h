#pragma once
// A URL launcher for tests that opens nothing: it appends every address it is
// handed to a list the test owns, in order, and reports each launch as
// started. The platform of the test's world holds it.

#include <string>
#include <vector>

#include "engine/platform/url_launcher.h"

namespace vela::test_support {

class RecordingLauncher final : public orin::platform::UrlLauncher {
public:
    explicit RecordingLauncher(std::vector<std::string>& log) : m_log(log) {}
    bool Launch(const std::string& url) override {
        m_log.push_back(url);
        return true;
    }

private:
    std::vector<std::string>& m_log;
};

}  // namespace vela::test_support
