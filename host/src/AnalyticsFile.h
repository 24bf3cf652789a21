#pragma once
#include <string>

namespace host {

// Analytics kept on the desktop: each screen view and event is appended as
// one JSON line to a local file and never sent anywhere.
class AnalyticsFile {
public:
    explicit AnalyticsFile(std::string path);
    void screen(const std::string& name) const;
    void event(const std::string& category, const std::string& action, const std::string& label) const;

private:
    void append(const std::string& text) const;
    std::string m_path;
};

}  // namespace host
